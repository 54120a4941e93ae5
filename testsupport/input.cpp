#include "testsupport/input.h"

#include <gtest/gtest.h>

#include <iterator>

#include "testsupport/controls.h"
#include "testsupport/screen.h"
#include "testsupport/waiting.h"
#include "ui/text.h"

namespace drive {

namespace {

void SendMouse(DWORD flags, POINT screen = {-1, -1}) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  if (screen.x >= 0) {
    int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    input.mi.dx = static_cast<LONG>((screen.x * 65535LL + (w - 1) / 2) / (w - 1));
    input.mi.dy = static_cast<LONG>((screen.y * 65535LL + (h - 1) / 2) / (h - 1));
    input.mi.dwFlags |= MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  }
  SendInput(1, &input, sizeof(input));
}

void SendKey(WORD key, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  switch (key) {
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: case VK_INSERT: case VK_DELETE:
    case VK_HOME: case VK_END: case VK_PRIOR: case VK_NEXT: case VK_DIVIDE: case VK_RCONTROL: case VK_RMENU:
      input.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
      break;
    default:
      break;
  }
  SendInput(1, &input, sizeof(input));
}

// The middle of what shows of the window, in screen coordinates.
POINT Centre(HWND hwnd) {
  RECT r = VisibleRect(hwnd);
  if (IsRectEmpty(&r)) r = ScreenRect(hwnd);
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The window that has the keyboard focus on the thread of hwnd.
HWND FocusOfThreadOf(HWND hwnd) {
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  return GetGUIThreadInfo(GetWindowThreadProcessId(hwnd, nullptr), &info) ? info.hwndFocus : nullptr;
}

// Moves the mouse to (x, y) of hwnd's client area, then presses and
// releases a button there.
void PressAt(HWND hwnd, int x, int y, DWORD down, DWORD up) {
  POINT p{x, y};
  ClientToScreen(hwnd, &p);
  SendMouse(0, p);
  PauseAndPing(hwnd);
  SendMouse(down);
  SendMouse(up);
  PauseAndPing(hwnd);
}

// The middle of what shows of the control, in its client coordinates; false
// (and a failed test) when nothing of it shows.
bool VisibleMiddle(HWND hwnd, POINT* middle) {
  RECT r = VisibleRect(hwnd);
  if (IsRectEmpty(&r)) {
    ADD_FAILURE() << "control \"" << ui::Gbk(NameOf(hwnd)) << "\" (" << ui::Gbk(Text(hwnd))
                  << ") cannot be clicked: none of it lies inside its window";
    return false;
  }
  *middle = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ScreenToClient(hwnd, middle);
  return true;
}

}  // namespace

void FocusWindow(HWND hwnd) {
  // Until its top-level window is in front and it has the focus there: a
  // window that comes up meanwhile (or one that just went) can take the
  // front back, and keys pressed then would go to it.
  if (!IsWindow(hwnd)) {
    ADD_FAILURE() << "no window to give the keyboard focus to";
    return;
  }
  // A top-level window has it when any window of it has it.
  HWND root = GetAncestor(hwnd, GA_ROOT);
  const DWORD thread = GetWindowThreadProcessId(hwnd, nullptr);
  const auto focused = [&] {
    HWND focus = FocusOfThreadOf(hwnd);
    return focus == hwnd || (hwnd == root && focus && IsChild(root, focus));
  };
  WaitUntil([&] {
    if (GetForegroundWindow() != root) SetForegroundWindow(root);
    if (GetForegroundWindow() == root && !focused() && AttachThreadInput(GetCurrentThreadId(), thread, TRUE)) {
      SetFocus(hwnd);
      AttachThreadInput(GetCurrentThreadId(), thread, FALSE);
    }
    return GetForegroundWindow() == root && focused();
  });
  PauseAndPing(hwnd);
}

void MoveMouseTo(HWND hwnd) {
  SendMouse(0, Centre(hwnd));
  PauseAndPing(hwnd);
}

void ClickAt(HWND hwnd, int x, int y) {
  HWND root = GetAncestor(hwnd, GA_ROOT);
  if (GetForegroundWindow() != root) SetForegroundWindow(root);
  PressAt(hwnd, x, y, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
}

void Click(HWND hwnd) {
  POINT p;
  if (VisibleMiddle(hwnd, &p)) ClickAt(hwnd, p.x, p.y);
}

void RightClick(HWND hwnd) {
  POINT p;
  if (VisibleMiddle(hwnd, &p)) RightClickAt(hwnd, p.x, p.y);
}

void RightClickAt(HWND hwnd, int x, int y) { PressAt(hwnd, x, y, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP); }

void DoubleClick(HWND hwnd) {
  POINT p;
  if (VisibleMiddle(hwnd, &p)) DoubleClickAt(hwnd, p.x, p.y);
}

void DoubleClickAt(HWND hwnd, int x, int y) {
  POINT p{x, y};
  ClientToScreen(hwnd, &p);
  SendMouse(0, p);
  PauseAndPing(hwnd);
  for (int i = 0; i < 2; ++i) {
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    SendMouse(MOUSEEVENTF_LEFTUP);
  }
  PauseAndPing(hwnd);
}

void Drag(POINT from, POINT to, int steps) {
  SendMouse(0, from);
  Sleep(30);
  SendMouse(MOUSEEVENTF_LEFTDOWN);
  Sleep(30);
  for (int i = 1; i <= steps; ++i) {
    POINT p{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps};
    SendMouse(0, p);
    Sleep(20);
  }
  SendMouse(MOUSEEVENTF_LEFTUP);
  Sleep(50);
}

void MouseDown(POINT screen) {
  SendMouse(0, screen);
  Sleep(30);
  SendMouse(MOUSEEVENTF_LEFTDOWN);
  Sleep(50);
}

void MouseMove(POINT screen) {
  SendMouse(0, screen);
  Sleep(50);
}

void MouseUp() {
  SendMouse(MOUSEEVENTF_LEFTUP);
  Sleep(50);
}

void PressKey(WORD key, std::initializer_list<WORD> modifiers) {
  for (WORD m : modifiers) SendKey(m, false);
  SendKey(key, false);
  SendKey(key, true);
  for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it) SendKey(*it, true);
  Sleep(50);
}

void TypeText(const std::wstring& text) {
  for (wchar_t c : text) {
    INPUT input[2]{};
    for (int i = 0; i < 2; ++i) {
      input[i].type = INPUT_KEYBOARD;
      input[i].ki.wScan = c;
      input[i].ki.dwFlags = KEYEVENTF_UNICODE | (i ? KEYEVENTF_KEYUP : 0);
    }
    SendInput(2, input, sizeof(INPUT));
  }
  Sleep(50);
}

}  // namespace drive
