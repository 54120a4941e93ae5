#include "spy/window_ops.h"

#include <tlhelp32.h>

#include "spy/message_sender.h"
#include "ui/handle.h"
#include "ui/text.h"

namespace spy {

void EndProcessById(DWORD pid) {
  ui::FileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));  // fails with INVALID_HANDLE_VALUE
  if (!snapshot) return;
  PROCESSENTRY32W entry{};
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

void ResumeThreadById(DWORD tid) {
  ui::Handle thread(OpenThread(THREAD_SUSPEND_RESUME, FALSE, tid));
  if (thread) ResumeThread(thread.get());
}

POINT PositionForMove(HWND hwnd, POINT screen) {
  if (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD) ScreenToClient(GetParent(hwnd), &screen);
  return screen;
}

void MoveWindowTo(HWND hwnd, int x, int y) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  POINT p = PositionForMove(hwnd, {x, y});
  MoveWindow(hwnd, p.x, p.y, r.right - r.left, r.bottom - r.top, TRUE);
}

void ResizeWindowTo(HWND hwnd, int width, int height) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  POINT p = PositionForMove(hwnd, {r.left, r.top});
  MoveWindow(hwnd, p.x, p.y, width, height, TRUE);
}

void ShowFileInExplorer(const std::string& path) {
  std::wstring command = L"Explorer /select, " + ui::Wide(path);
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
}

void ClickAtPickedPoint(HWND hwnd, int x, int y, int screen_x, int screen_y) {
  POINT saved{};
  GetCursorPos(&saved);
  POINT origin{0, 0};
  if (hwnd) ClientToScreen(hwnd, &origin);
  SetCursorPos(origin.x + x, origin.y + y);
  // Without a move flag the coordinates are ignored: the press and release
  // happen where the cursor is.
  mouse_event(MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_LEFTUP, static_cast<DWORD>(screen_x), static_cast<DWORD>(screen_y), 0,
              0);
  SetCursorPos(saved.x, saved.y);
}

void SetForeignWindowText(HWND hwnd, const std::string& text) {
  SendWindowMessage(SendMode::Send, hwnd, WM_SETTEXT, 0, text);
}

}  // namespace spy
