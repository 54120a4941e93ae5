// The spy window's tab "消息操作": a common message chosen from the presets
// or typed, sent or posted to the window whose handle the box holds. A
// message sent goes through the spy window's RequestCarrier and its answer
// shows when it comes; until then the button takes no second one.
#pragma once

#include <string>

#include "spy/window_ops.h"
#include "ui/form.h"

namespace spy {

class MessageSenderPage {
 public:
  MessageSenderPage(ui::Form& form, RequestCarrier& requests);
  MessageSenderPage(const MessageSenderPage&) = delete;
  MessageSenderPage& operator=(const MessageSenderPage&) = delete;

  // The handle box, filled by a pick.
  void SetHandle(const std::string& handle) { handle_.set_text(handle); }

 private:
  void OnPresetChosen();
  void SendNow();
  void ShowAnswer(bool answered, LRESULT answer);

  RequestCarrier& requests_;
  ui::ComboBox& send_mode_;
  ui::ComboBox& presets_;
  ui::Edit& handle_;
  ui::Edit& message_;
  ui::Edit& first_;
  ui::Edit& second_;
  ui::SkinButton& send_;
  ui::Label& result_;
};

}  // namespace spy
