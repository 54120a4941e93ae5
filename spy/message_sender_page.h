// The spy window's tab "消息操作": a common message chosen from the presets
// or typed, sent or posted to the window whose handle the box holds.
#pragma once

#include <string>

#include "ui/form.h"

namespace spy {

class MessageSenderPage {
 public:
  explicit MessageSenderPage(ui::Form& form);
  MessageSenderPage(const MessageSenderPage&) = delete;
  MessageSenderPage& operator=(const MessageSenderPage&) = delete;

  // The handle box, filled by a pick.
  void SetHandle(const std::string& handle) { handle_.set_text(handle); }

 private:
  void OnPresetChosen();
  void SendNow();

  ui::ComboBox& send_mode_;
  ui::ComboBox& presets_;
  ui::Edit& handle_;
  ui::Edit& message_;
  ui::Edit& first_;
  ui::Edit& second_;
  ui::SkinButton& send_;
};

}  // namespace spy
