/*
 * Connects the message tab's boxes to the sender. Choosing a preset only fills the three parameter
 * boxes, which stay editable; nothing goes out until the button is clicked, and it reads whatever
 * the boxes hold then.
 */
#include "spy/message_sender_page.h"

#include <iterator>

#include "spy/message_sender.h"
#include "spy/page_boxes.h"

namespace spy {

MessageSenderPage::MessageSenderPage(ui::Form& form)
    : send_mode_(form.get<ui::ComboBox>("组合框_句柄_消息_发送方式")),
      presets_(form.get<ui::ComboBox>("组合框_句柄_消息_消息")),
      handle_(form.get<ui::Edit>("编辑框_句柄_消息_句柄")),
      message_(form.get<ui::Edit>("编辑框_句柄_消息_消息值")),
      first_(form.get<ui::Edit>("编辑框_句柄_消息_参1")),
      second_(form.get<ui::Edit>("编辑框_句柄_消息_参2")),
      send_(form.get<ui::SkinButton>("超级按钮_句柄_消息_发送")) {
  // Added in array order, so that the selected item's index is also the preset's index in
  // OnPresetChosen.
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
  // Item 0 sends; item 1, or none, posts.
  const bool send = send_mode_.selection() == 0;
  // The second parameter is handed on as text, because SendWindowMessage chooses between its
  // address and its number by the mode.
  SendWindowMessage(send ? SendMode::Send : SendMode::Post, Handle(handle_), static_cast<UINT>(Number(message_)),
                    Number(first_), second_.text());
}

}  // namespace spy
