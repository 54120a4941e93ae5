// What the spy's buttons do to a window, a process or a thread. None of
// them reports whether the system call succeeded.
#pragma once

#include <windows.h>

#include <string>

namespace spy {

// Ends the process with that identifier, found in the process list.
void EndProcessById(DWORD pid);
void SuspendThreadById(DWORD tid);
void ResumeThreadById(DWORD tid);

// A screen position as MoveWindow takes it for this window: the parent's
// client coordinates for a child window, unchanged for a top-level one.
POINT PositionForMove(HWND hwnd, POINT screen);
// Moves the window to a screen position, keeping its size.
void MoveWindowTo(HWND hwnd, int x, int y);
// Resizes the window, keeping its place.
void ResizeWindowTo(HWND hwnd, int width, int height);

// Gives the window a new text (its title, or a control's content) with
// WM_SETTEXT, waiting at most as long as for any message to another
// program's window: a hung window is given up on.
void SetForeignWindowText(HWND hwnd, const std::string& text);

// Opens Explorer with the file selected.
void ShowFileInExplorer(const std::string& path);

// Clicks the window at the point it was picked at (client offset x, y):
// the cursor goes there, one left press and release happen, and the cursor
// comes back.
void ClickAtPickedPoint(HWND hwnd, int x, int y, int screen_x, int screen_y);

}  // namespace spy
