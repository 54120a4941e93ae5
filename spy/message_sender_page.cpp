#include "spy/message_sender_page.h"

#include <iterator>

#include "core/numbers.h"
#include "spy/message_sender.h"
#include "spy/page_boxes.h"

namespace spy {

MessageSenderPage::MessageSenderPage(ui::Form& form, RequestCarrier& requests)
    : requests_(requests),
      send_mode_(form.get<ui::ComboBox>("组合框_句柄_消息_发送方式")),
      presets_(form.get<ui::ComboBox>("组合框_句柄_消息_消息")),
      handle_(form.get<ui::Edit>("编辑框_句柄_消息_句柄")),
      message_(form.get<ui::Edit>("编辑框_句柄_消息_消息值")),
      first_(form.get<ui::Edit>("编辑框_句柄_消息_参1")),
      second_(form.get<ui::Edit>("编辑框_句柄_消息_参2")),
      send_(form.get<ui::SkinButton>("超级按钮_句柄_消息_发送")),
      result_(form.get<ui::Label>("标签_消息结果")) {
  for (const MessagePreset& preset : kMessagePresets) presets_.AddItem(preset.name);
  presets_.events.changed = [this](ui::Control&) { OnPresetChosen(); };
  send_.events.clicked = [this](ui::Control&) { SendNow(); };
}

void MessageSenderPage::OnPresetChosen() {
  const int i = presets_.selection();
  if (i < 0 || i >= static_cast<int>(std::size(kMessagePresets))) return;
  message_.set_text(kMessagePresets[i].message);
  first_.set_text(kMessagePresets[i].first);
  second_.set_text(kMessagePresets[i].second);
}

void MessageSenderPage::SendNow() {
  const HWND hwnd = Handle(handle_);
  const auto message = static_cast<UINT>(Number(message_));
  // Item 0 sends; item 1, or none, posts, which waits for nothing.
  if (send_mode_.selection() != 0) {
    SendWindowMessage(SendMode::Post, hwnd, message, Number(first_), second_.text());
    result_.set_text("");
    return;
  }
  send_.Enable(false);
  result_.set_text("等待窗口处理消息…");
  requests_.Carry(SendRequest(hwnd, message, Number(first_), second_.text()),
                  [this](bool answered, LRESULT answer) { ShowAnswer(answered, answer); });
}

void MessageSenderPage::ShowAnswer(bool answered, LRESULT answer) {
  send_.Enable(true);
  result_.set_text(answered ? "窗口已处理，返回值 " + core::NumberText(static_cast<int32_t>(answer))
                            : std::string("没有得到窗口的回答"));
}

}  // namespace spy
