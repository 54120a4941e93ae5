// Waiting in a test for what must come.
#pragma once

#include <windows.h>

#include <functional>

namespace drive {

// Polls until the condition holds; false after the time-out. The test's own
// windows keep working meanwhile.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeout_ms = 5000);

// Lets the window's thread work off the input and messages sent so far.
void Settle(HWND hwnd);

}  // namespace drive
