#include "spy/message_sender.h"

#include <memory>

#include "core/numbers.h"
#include "ui/text.h"

namespace spy {

const MessagePreset kMessagePresets[5] = {
    {"置控件内容", "12", "0", "Tavel科技"},  // WM_SETTEXT with a sample text
    {"关闭窗口", "16", "0", "0"},            // WM_CLOSE
    {"还原窗口", "274", "61728", "0"},       // WM_SYSCOMMAND, SC_RESTORE
    {"窗口最大化", "274", "61488", "0"},     // WM_SYSCOMMAND, SC_MAXIMIZE
    {"窗口最小化", "274", "61472", "0"},     // WM_SYSCOMMAND, SC_MINIMIZE
};

bool SendWindowMessage(SendMode mode, HWND hwnd, UINT m, int32_t w, const std::string& second, unsigned timeout_ms,
                       LRESULT* answer) {
  // Parameters are 32-bit values: wParam unsigned, lParam signed, as on 32-bit Windows.
  const auto wp = static_cast<WPARAM>(static_cast<uint32_t>(w));
  if (mode == SendMode::Post) return PostMessageW(hwnd, m, wp, static_cast<LPARAM>(core::ReadInt(second))) != FALSE;
  auto text = std::make_unique<std::wstring>(ui::Wide(second));
  DWORD_PTR result = 0;
  // Not SMTO_ABORTIFHUNG: that drops the message for a window that does
  // not answer now, and it is to be handled when it does.
  const bool handled = SendMessageTimeoutW(hwnd, m, wp, reinterpret_cast<LPARAM>(text->c_str()), SMTO_NORMAL,
                                           timeout_ms, &result) != 0;
  // Another program gets a copy of the text; a thread of this process
  // reads ours, when it comes to the message, and so it stays.
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (!handled && pid == GetCurrentProcessId()) static_cast<void>(text.release());
  if (answer) *answer = static_cast<LRESULT>(result);
  return handled;
}

}  // namespace spy
