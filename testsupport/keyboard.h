// Where the keyboard is in another process: which window of a thread has
// the focus, and the controls a run of Tab presses goes through.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace drive {

// The window with the keyboard focus in the thread of `window` (any window
// of that thread); null when none of its windows has it.
HWND FocusedWindowOf(HWND window);

// The control that has the focus as a test names it: the named control
// itself or the one a nameless part belongs to (an editable combo box's
// field); empty when the focus is on none.
std::wstring FocusedControlName(HWND window);

// Presses Tab `count` times, each time waiting until the focus has moved,
// and answers the names of the controls it went to, in order.
std::vector<std::wstring> TabThrough(HWND window, int count);

}  // namespace drive
