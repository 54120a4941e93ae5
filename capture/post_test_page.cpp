#include "capture/post_test_page.h"

#include "capture/post_test.h"
#include "core/page_fetcher.h"

namespace capture {

PostTestView::PostTestView(ui::Form& form)
    : form(form),
      address(form.get<ui::Edit>("编辑框_post地址")),
      method(form.get<ui::ComboBox>("组合框_网页提交方式")),
      data(form.get<ui::Edit>("编辑框_数据")),
      proxy(form.get<ui::Edit>("编辑框_代理")),
      headers(form.get<ui::Edit>("编辑框_协议")),
      response(form.get<ui::Edit>("编辑框_返回文本")),
      post_button(form.get<ui::SkinButton>("超级按钮_按钮_post")),
      response_as_gbk(form.get<ui::Button>("单选框_简体中文")),
      response_utf8(form.get<ui::Button>("单选框_UTF8")),
      response_big5(form.get<ui::Button>("单选框_BLG5")) {}

PostTestPage::PostTestPage(ui::Form& form, const core::SkinImages& skin) : view_(form) {
  view_.method.Select(0);
  core::SkinButtons(skin, {&view_.post_button});
  view_.post_button.events.clicked = [this](ui::Control&) { Send(); };
}

void PostTestPage::Fill(const std::string& prefix, const std::string& data, bool over_tls) {
  const PostTestFill fill = FillPostTestFromRecord(prefix, data, over_tls);
  view_.method.Select(fill.method_index);
  view_.address.set_text(fill.address);
  view_.data.set_text(fill.body);
}

void PostTestPage::Send() {
  if (posting_) return;
  core::FetchRequest request(view_.address.text());
  request.WithMethod(view_.method.item(view_.method.selection()))
      .WithProxy(view_.proxy.text())
      .WithHeaderLines(view_.headers.text())
      .WithBody(view_.data.text())
      .WithKind(view_.response_utf8.checked()   ? core::kResponseUtf8
                : view_.response_big5.checked() ? core::kResponseBig5
                                                 : core::kResponseAsReceived);
  posting_ = true;
  view_.post_button.Enable(false);
  view_.form.RunInBackground([request] { return core::FetchPage(request); },
                             [this](const ui::Bytes& body) {
                               posting_ = false;
                               view_.post_button.Enable(true);
                               std::string text(body.begin(), body.end());
                               view_.response.set_text(text.substr(0, text.find('\0')));
                             });
}

}  // namespace capture
