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
// most timeout_ms while it does not answer at all. Nothing is reported.
void SendWindowMessage(SendMode mode, HWND hwnd, UINT m, int32_t w, const std::string& second,
                       unsigned timeout_ms = 5000);

}  // namespace spy
