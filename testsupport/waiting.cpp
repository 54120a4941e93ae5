#include "testsupport/waiting.h"

namespace drive {

namespace {

// The test's own windows: every message waiting for them handled.
void HandleOwnMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

}  // namespace

bool WaitUntil(const std::function<bool()>& condition, DWORD timeout_ms) {
  DWORD start = GetTickCount();
  for (;;) {
    if (condition()) return true;
    if (GetTickCount() - start > timeout_ms) return false;
    // A test's own windows keep working while it waits.
    HandleOwnMessages();
    Sleep(20);
  }
}

void Settle(HWND hwnd) {
  DWORD_PTR ignored = 0;
  for (int i = 0; i < 3; ++i) {
    Sleep(20);
    HandleOwnMessages();
    SendMessageTimeoutW(hwnd, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &ignored);
  }
}

}  // namespace drive
