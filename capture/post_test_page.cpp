#include "capture/post_test_page.h"

#include "capture/charsets.h"
#include "capture/post_test.h"
#include "core/page_fetcher.h"
#include "ui/clipboard.h"
#include "ui/text.h"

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
  view_.address.on_paste = [this](ui::Edit&) { return PasteCommand(); };
}

bool PostTestPage::PasteCommand() {
  const std::string text = ui::Utf8(ui::ClipboardUnicodeText(kMaxCurlCommandBytes));
  if (!IsCurlCommand(text)) return false;
  CurlRequest request;
  std::string error;
  if (!ParseCurlCommand(text, &request, &error)) {
    view_.response.set_text("无法使用粘贴的 curl 命令：" + FromUtf8(error, kGbkPage));
    return true;
  }
  PostTestPaste paste = PasteCurlCommand(request);
  if (paste.method_index >= 0) view_.method.Select(paste.method_index);
  // What each box shows is read back, so that an unchanged box is known
  // as such whatever the box made of the text.
  const auto fill = [](ui::Edit& box, PastedBox* pasted) {
    box.set_text(pasted->shown);
    pasted->shown = box.text();
  };
  fill(view_.address, &paste.address);
  fill(view_.headers, &paste.headers);
  fill(view_.data, &paste.body);
  if (paste.set_proxy) view_.proxy.set_text(paste.proxy);
  view_.response.set_text(paste.note);
  pasted_ = std::move(paste);
  return true;
}

void PostTestPage::Fill(const std::string& prefix, const std::string& data, bool over_tls) {
  const PostTestFill fill = FillPostTestFromRecord(prefix, data, over_tls);
  view_.method.Select(fill.method_index);
  view_.address.set_text(fill.address);
  view_.data.set_text(fill.body);
  pasted_.reset();
}

void PostTestPage::Send() {
  if (posting_) return;
  std::string address = view_.address.text(), headers = view_.headers.text(), body = view_.data.text();
  if (pasted_) {
    address = SentAfterPaste(pasted_->address, address);
    headers = SentAfterPaste(pasted_->headers, headers);
    body = SentAfterPaste(pasted_->body, body);
  }
  core::FetchRequest request(address);
  request.WithMethod(view_.method.item(view_.method.selection()))
      .WithProxy(view_.proxy.text())
      .WithHeaderLines(headers)
      .WithBody(body)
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
