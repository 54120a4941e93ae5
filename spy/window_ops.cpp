#include "spy/window_ops.h"

#include <tlhelp32.h>

#include <exception>
#include <utility>

#include "core/start_program.h"
#include "spy/message_sender.h"
#include "ui/handle.h"
#include "ui/text.h"

namespace spy {

void EndProcessById(DWORD pid) {
  ui::FileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));  // fails with INVALID_HANDLE_VALUE
  if (!snapshot) return;
  PROCESSENTRY32W entry{};
  // Process32FirstW fails unless the size is set first.
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
    if (entry.th32ProcessID != pid) continue;
    ui::Handle process(OpenProcess(PROCESS_TERMINATE, FALSE, pid));
    if (process && TerminateProcess(process.get(), 0)) break;
  }
}

// The thread handle is held only for the one call.
void SuspendThreadById(DWORD tid) {
  ui::Handle thread(OpenThread(THREAD_SUSPEND_RESUME, FALSE, tid));
  if (thread) SuspendThread(thread.get());
}

// Undoes one suspension: a thread suspended twice needs two calls before it runs.
void ResumeThreadById(DWORD tid) {
  ui::Handle thread(OpenThread(THREAD_SUSPEND_RESUME, FALSE, tid));
  if (thread) ResumeThread(thread.get());
}

// SetWindowPos places a child window in its parent's client coordinates and a top-level window in
// screen coordinates. With the parent's client origin at (100, 50), screen point (130, 90) becomes
// (30, 40) for a child.
POINT PositionForMove(HWND hwnd, POINT screen) {
  if (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD) ScreenToClient(GetParent(hwnd), &screen);
  return screen;
}

namespace {

void Ask(const WindowRequest& r, DWORD limit_ms) {
  constexpr UINT kNoWait = SWP_NOZORDER | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS;
  switch (r.kind) {
    case WindowRequest::Kind::kShow:
      ShowWindowAsync(r.hwnd, SW_SHOWNORMAL);
      break;
    case WindowRequest::Kind::kHide:
      ShowWindowAsync(r.hwnd, SW_HIDE);
      break;
    case WindowRequest::Kind::kEnable:
    case WindowRequest::Kind::kDisable:
      // No form of its own that does not wait: this is a worker's thread.
      EnableWindow(r.hwnd, r.kind == WindowRequest::Kind::kEnable);
      break;
    case WindowRequest::Kind::kBringToTop:
      SetWindowPos(r.hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_ASYNCWINDOWPOS);
      break;
    case WindowRequest::Kind::kMove:
      SetWindowPos(r.hwnd, nullptr, r.at.x, r.at.y, 0, 0, SWP_NOSIZE | kNoWait);
      break;
    case WindowRequest::Kind::kResize:
      SetWindowPos(r.hwnd, nullptr, 0, 0, r.size.cx, r.size.cy, SWP_NOMOVE | kNoWait);
      break;
    case WindowRequest::Kind::kSend:
      break;  // sent by CarryOut, which keeps the answer
    case WindowRequest::Kind::kStyle:
      ApplyStyleChange(r.hwnd, r.style, limit_ms);
      break;
  }
}

// Whether the window's thread answers within the time.
bool Answers(HWND hwnd, DWORD timeout_ms) {
  DWORD_PTR ignored = 0;
  // Zero means a timeout or a failed send, such as to a destroyed window; CarryOut tells them
  // apart with IsWindow.
  return SendMessageTimeoutW(hwnd, WM_NULL, 0, 0, SMTO_NORMAL, timeout_ms, &ignored) != 0;
}

}  // namespace

WindowRequest MoveRequest(HWND hwnd, int x, int y) {
  WindowRequest r{WindowRequest::Kind::kMove, hwnd};
  r.at = PositionForMove(hwnd, {x, y});
  return r;
}

WindowRequest ResizeRequest(HWND hwnd, int width, int height) {
  WindowRequest r{WindowRequest::Kind::kResize, hwnd};
  r.size = {width, height};
  return r;
}

WindowRequest SendRequest(HWND hwnd, UINT message, int32_t wparam, const std::string& text) {
  WindowRequest r{WindowRequest::Kind::kSend, hwnd};
  r.message = message;
  r.wparam = wparam;
  r.text = text;
  return r;
}

WindowRequest SetTextRequest(HWND hwnd, const std::string& text) { return SendRequest(hwnd, WM_SETTEXT, 0, text); }

WindowRequest StyleRequest(HWND hwnd, const StyleChange& change) {
  WindowRequest r{WindowRequest::Kind::kStyle, hwnd};
  r.style = change;
  return r;
}

bool TookEffect(const WindowRequest& request) {
  RECT now{};
  GetWindowRect(request.hwnd, &now);
  switch (request.kind) {
    case WindowRequest::Kind::kShow:
      return IsWindowVisible(request.hwnd) != FALSE;
    case WindowRequest::Kind::kHide:
      return !IsWindowVisible(request.hwnd);
    case WindowRequest::Kind::kEnable:
      return IsWindowEnabled(request.hwnd) != FALSE;
    case WindowRequest::Kind::kDisable:
      return !IsWindowEnabled(request.hwnd);
    case WindowRequest::Kind::kBringToTop:
    case WindowRequest::Kind::kSend:
    case WindowRequest::Kind::kStyle:
      return true;
    case WindowRequest::Kind::kMove: {
      const POINT at = PositionForMove(request.hwnd, {now.left, now.top});
      return at.x == request.at.x && at.y == request.at.y;
    }
    case WindowRequest::Kind::kResize:
      return now.right - now.left == request.size.cx && now.bottom - now.top == request.size.cy;
  }
  return true;
}

bool CarryOut(const WindowRequest& request, DWORD limit_ms, LRESULT* answer) {
  // A message waits for the window to handle it, and is handled when the
  // window answers again also when the wait has been given up.
  if (request.kind == WindowRequest::Kind::kSend)
    return SendWindowMessage(SendMode::Send, request.hwnd, request.message, request.wparam, request.text, limit_ms,
                             answer);
  Ask(request, limit_ms);
  const ULONGLONG deadline = GetTickCount64() + limit_ms;
  while (!Answers(request.hwnd, 500)) {
    if (!IsWindow(request.hwnd) || GetTickCount64() >= deadline) return false;
  }
  // A request a system dropped while the window did not answer (Wine does
  // so with some) is asked again now that it answers.
  if (!TookEffect(request)) Ask(request, limit_ms);
  return true;
}

RequestCarrier::RequestCarrier(ui::Form& form, UINT_PTR notice_timer, std::function<void()> tell_no_answer)
    : form_(form), notice_timer_(notice_timer), tell_no_answer_(std::move(tell_no_answer)) {}

void RequestCarrier::Carry(const WindowRequest& request, Done done) {
  if (!request.hwnd) {
    if (done) done(false, 0);
    return;
  }
  struct Outcome {
    bool answered = false;
    LRESULT answer = 0;
  };
  ++pending_;
  SetTimer(form_.hwnd(), notice_timer_, kNoAnswerNoticeMs, nullptr);
  try {
    form_.RunInBackground(
        [request] {
          Outcome outcome;
          try {
            outcome.answered = CarryOut(request, kRequestLimitMs, &outcome.answer);
          } catch (const std::exception&) {
            outcome.answered = false;  // no room to carry it out
          }
          return outcome;
        },
        [this, done](const Outcome& outcome) {
          Finished();
          if (done) done(outcome.answered, outcome.answer);
        });
  } catch (const std::exception&) {
    // No worker could be had: the request is given up.
    Finished();
    if (done) done(false, 0);
  }
}

void RequestCarrier::Finished() {
  if (--pending_ == 0) KillTimer(form_.hwnd(), notice_timer_);
}

void RequestCarrier::OnTimer(UINT_PTR id) {
  if (id != notice_timer_) return;
  KillTimer(form_.hwnd(), notice_timer_);
  if (pending_ == 0 || telling_) return;
  telling_ = true;
  tell_no_answer_();
  telling_ = false;
}

void ShowFileInExplorer(const std::string& path) { core::StartProgram({}, L"Explorer /select, " + ui::Wide(path)); }

void ClickAtPickedPoint(HWND hwnd, int x, int y, int screen_x, int screen_y) {
  POINT saved{};
  GetCursorPos(&saved);
  POINT origin{0, 0};
  // With no window the origin stays (0, 0), so x and y count as screen coordinates. With a client
  // origin of (200, 300), the point (15, 20) is clicked at (215, 320).
  if (hwnd) ClientToScreen(hwnd, &origin);
  SetCursorPos(origin.x + x, origin.y + y);
  // Without a move flag the coordinates are ignored: the press and release
  // happen where the cursor is.
  mouse_event(MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_LEFTUP, static_cast<DWORD>(screen_x), static_cast<DWORD>(screen_y), 0,
              0);
  SetCursorPos(saved.x, saved.y);
}

}  // namespace spy
