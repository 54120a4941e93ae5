#include "testsupport/waiting.h"

#include "testsupport/controls.h"
#include "ui/text.h"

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

// A window as a failure message names it: its name, else its class.
std::string Named(HWND hwnd) {
  const std::wstring name = NameOf(hwnd);
  return "\"" + ui::Gbk(name.empty() ? ClassOf(hwnd) : name) + "\"";
}

// Success when both windows belong to one thread.
::testing::AssertionResult OneThread(HWND after, HWND marker) {
  const DWORD event_thread = GetWindowThreadProcessId(after, nullptr);
  if (event_thread && event_thread == GetWindowThreadProcessId(marker, nullptr)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the marker for " << Named(marker)
                                       << " goes to another thread than the event under test, for " << Named(after)
                                       << ": nothing orders them";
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

::testing::AssertionResult MarkerArrived(const std::string& what, const std::function<void()>& send,
                                         const std::function<bool()>& arrived, DWORD timeout_ms) {
  if (send) send();
  if (WaitUntil(arrived, timeout_ms)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the marker (" << what
                                       << ") never arrived, so nothing is shown of what came before it";
}

::testing::AssertionResult InputMarkerArrived(HWND after, HWND marker, const std::function<void()>& input,
                                              const std::function<bool()>& arrived, DWORD timeout_ms) {
  const ::testing::AssertionResult ordered = OneThread(after, marker);
  if (!ordered) return ordered;
  return MarkerArrived("input to " + Named(marker), input, arrived, timeout_ms);
}

void PauseAndPing(HWND hwnd) {
  DWORD_PTR ignored = 0;
  for (int i = 0; i < 3; ++i) {
    Sleep(20);
    HandleOwnMessages();
    SendMessageTimeoutW(hwnd, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &ignored);
  }
}

}  // namespace drive
