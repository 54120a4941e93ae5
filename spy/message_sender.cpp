#include "spy/message_sender.h"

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

void SendWindowMessage(SendMode mode, HWND hwnd, UINT m, int32_t w, const std::string& second, unsigned timeout_ms) {
  // Parameters are 32-bit values: wParam unsigned, lParam signed, as on 32-bit Windows.
  const auto wp = static_cast<WPARAM>(static_cast<uint32_t>(w));
  if (mode == SendMode::Post) {
    PostMessageW(hwnd, m, wp, static_cast<LPARAM>(core::ReadInt(second)));
    return;
  }
  const std::wstring text = ui::Wide(second);
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(hwnd, m, wp, reinterpret_cast<LPARAM>(text.c_str()), SMTO_NORMAL | SMTO_ABORTIFHUNG, timeout_ms,
                      &ignored);
}

}  // namespace spy
