// What the spy's buttons do to a window, a process or a thread. None of
// them reports whether the system call succeeded; none waits for another
// program's window: what may wait goes through a RequestCarrier.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "spy/window_properties.h"
#include "ui/form.h"

namespace spy {

// Ends the process with that identifier, found in the process list.
void EndProcessById(DWORD pid);
void SuspendThreadById(DWORD tid);
void ResumeThreadById(DWORD tid);

// A screen position as MoveWindow takes it for this window: the parent's
// client coordinates for a child window, unchanged for a top-level one.
POINT PositionForMove(HWND hwnd, POINT screen);

// What the spy asks of another program's window: each may need that
// window's thread, which may not answer (hung, paused in a debugger, or
// busy in a message box of its own while it goes on taking messages).
// A move keeps the window's size and a resize its position, whenever the
// window comes to them, so that either may wait behind the other.
struct WindowRequest {
  enum class Kind { kShow, kHide, kEnable, kDisable, kBringToTop, kMove, kResize, kSend, kStyle };
  WindowRequest(Kind k = Kind::kShow, HWND window = nullptr) : kind(k), hwnd(window) {}
  Kind kind;
  HWND hwnd;
  POINT at{};   // kMove: the position, as MoveWindow takes it
  SIZE size{};  // kResize
  // kSend: the message and its wParam; the text goes as lParam (see
  // SendWindowMessage).
  UINT message = 0;
  int32_t wparam = 0;
  std::string text;
  StyleChange style;  // kStyle
};
// The window moved to a screen position (a child in its parent's client
// coordinates), or resized.
WindowRequest MoveRequest(HWND hwnd, int x, int y);
WindowRequest ResizeRequest(HWND hwnd, int width, int height);
// A message sent, its second parameter the address of the text.
WindowRequest SendRequest(HWND hwnd, UINT message, int32_t wparam, const std::string& text);
// A new text for the window (its title, or a control's content).
WindowRequest SetTextRequest(HWND hwnd, const std::string& text);
// A style changed as planned (PlanStyleChange).
WindowRequest StyleRequest(HWND hwnd, const StyleChange& change);
// Whether the window shows what was asked (bringing to the top, a message
// and a style change always do: what a style change came to is read by
// whoever asked for it).
bool TookEffect(const WindowRequest& request);
// Carries the request out, on a worker's thread: where the system has a
// form that does not wait (ShowWindowAsync, SetWindowPos with
// SWP_ASYNCWINDOWPOS) it is used; enabling, a message sent and a style set
// wait for the window. It then waits, at most `limit_ms`, for the window's
// thread to answer, and once it has, asks again what the system dropped
// meanwhile. False when the window did not answer in that time (or is
// gone); *answer, when given, is a sent message's answer.
bool CarryOut(const WindowRequest& request, DWORD limit_ms, LRESULT* answer = nullptr);
// How long a window's thread may take before the user is told
// "该窗口没有响应", and how long a request waits for it at most.
constexpr UINT kNoAnswerNoticeMs = 3000;
constexpr DWORD kRequestLimitMs = 120000;

// The one way a window of ours asks something of another program's window:
// each request is carried out on a worker (CarryOut), so the window's
// thread never waits. The requests not yet answered are counted; when one
// is still waiting kNoAnswerNoticeMs after it was asked, the user is told
// (`tell_no_answer`, on the window's thread) that the window does not
// answer; what was asked takes effect when it does. The window passes its
// timers to OnTimer.
class RequestCarrier {
 public:
  RequestCarrier(ui::Form& form, UINT_PTR notice_timer, std::function<void()> tell_no_answer);
  RequestCarrier(const RequestCarrier&) = delete;
  RequestCarrier& operator=(const RequestCarrier&) = delete;

  // `done`, when given, runs on the window's thread once the request is
  // carried out or given up: whether the window answered, and a sent
  // message's answer. A request to no window is done at once, unanswered.
  using Done = std::function<void(bool answered, LRESULT answer)>;
  void Carry(const WindowRequest& request, Done done = {});
  void OnTimer(UINT_PTR id);
  int pending() const { return pending_; }

 private:
  void Finished();

  ui::Form& form_;
  UINT_PTR notice_timer_;
  std::function<void()> tell_no_answer_;
  int pending_ = 0;        // requests not yet answered
  bool telling_ = false;   // the user is being told now
};

// Opens Explorer with the file selected.
void ShowFileInExplorer(const std::string& path);

// Clicks the window at the point it was picked at (client offset x, y):
// the cursor goes there, one left press and release happen, and the cursor
// comes back.
void ClickAtPickedPoint(HWND hwnd, int x, int y, int screen_x, int screen_y);

}  // namespace spy
