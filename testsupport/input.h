// Real input, as a user gives it: mouse clicks and drags at what the screen
// shows of a control, keys to whatever has the keyboard focus, and the focus
// given to a window.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <string>

namespace drive {

// Real mouse input at the middle of what the screen shows of the control,
// as a user clicks it, or at a point of its client area. A control of which
// nothing shows cannot be clicked: that fails the test, naming the control.
void Click(HWND hwnd);
void ClickAt(HWND hwnd, int x, int y);
void RightClick(HWND hwnd);
void RightClickAt(HWND hwnd, int x, int y);
void DoubleClick(HWND hwnd);
void DoubleClickAt(HWND hwnd, int x, int y);
void MoveMouseTo(HWND hwnd);
// A left-button drag with real input, in screen coordinates.
void Drag(POINT from, POINT to, int steps = 10);

// The pieces of a drag, for tests that need control over every move.
void MouseDown(POINT screen);
void MouseMove(POINT screen);
void MouseUp();

// Keys with real input to whatever has the keyboard focus.
void PressKey(WORD key, std::initializer_list<WORD> modifiers = {});
void TypeText(const std::wstring& text);
// Gives the window the keyboard focus (its top-level window comes to the front).
void FocusWindow(HWND hwnd);

}  // namespace drive
