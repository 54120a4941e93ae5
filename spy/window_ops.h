// What the spy's buttons do to a window, a process or a thread. None of
// them reports whether the system call succeeded; none waits for another
// program's window.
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

// What the spy asks of another program's window: each may need that
// window's thread, which may not answer (hung, or paused in a debugger).
// A move keeps the window's size and a resize its position, whenever the
// window comes to them, so that either may wait behind the other.
struct WindowRequest {
  enum class Kind { kShow, kHide, kEnable, kDisable, kBringToTop, kMove, kResize };
  Kind kind = Kind::kShow;
  HWND hwnd = nullptr;
  POINT at{};    // kMove: the position, as MoveWindow takes it
  SIZE size{};   // kResize
};
// The window moved to a screen position (a child in its parent's client
// coordinates), or resized.
WindowRequest MoveRequest(HWND hwnd, int x, int y);
WindowRequest ResizeRequest(HWND hwnd, int width, int height);
// Whether the window shows what was asked (bringing to the top always does).
bool TookEffect(const WindowRequest& request);
// Carries the request out without the caller's thread waiting for the
// window where the system has a form for it (ShowWindowAsync, SetWindowPos
// with SWP_ASYNCWINDOWPOS); enabling has none and may wait, so this runs
// on a worker. It then waits, at most `limit_ms`, for the window's thread to
// answer, and once it has, asks again what the system dropped meanwhile.
// False when the window did not answer in that time (or is gone).
bool CarryOut(const WindowRequest& request, DWORD limit_ms);
// How long a window's thread may take before the user is told
// "该窗口没有响应", and how long a request waits for it at most.
constexpr UINT kNoAnswerNoticeMs = 3000;
constexpr DWORD kRequestLimitMs = 120000;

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
