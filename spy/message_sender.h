// The message sender: common messages as presets, and one message sent or
// posted to any window.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace spy {

// A common message: what the list shows and the three texts it fills in.
struct MessagePreset {
  const char* name;
  const char* message;
  const char* first;   // wParam
  const char* second;  // lParam
};

// In list order.
extern const MessagePreset kMessagePresets[5];

enum class SendMode { Send, Post };

// Sends or posts message m with wParam w to the window. Sent, the second
// parameter goes as the address of its text (zero-terminated, UTF-16 as the
// wide API takes it, so WM_SETTEXT arrives whole in any program); posted, it
// is read as a number. Sending waits for the window to handle the message, at
// most timeout_ms: a window that does not answer in that time still handles
// it when it answers again. Sending waits: only a worker sends (see
// RequestCarrier in spy/window_ops.h); posting never does. True when the
// message was handled in time (sent) or posted; *answer, when given, is what
// the window answered.
bool SendWindowMessage(SendMode mode, HWND hwnd, UINT m, int32_t w, const std::string& second,
                       unsigned timeout_ms = 5000, LRESULT* answer = nullptr);

}  // namespace spy
