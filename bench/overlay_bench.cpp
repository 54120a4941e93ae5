// What the screen-capture overlay costs on this screen: the time from the
// start of a capture to the overlay shown and ready, the time each mouse
// move before a press takes to outline the window under the pointer and
// draw the magnifier, with 200 windows on the screen, and the time each
// mouse move of a drag takes to redraw the whole screen (median and worst
// of 300 each). Best run on a 1920x1080 screen (see README.md).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

#include "tools/capture_overlay.h"
#include "tools/overlay_state.h"
#include "ui/form.h"

namespace {

double Milliseconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

LARGE_INTEGER Now() {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return t;
}

}  // namespace

// One read of the whole screen, as the overlay's freeze does.
double ScreenReadMilliseconds(int width, int height) {
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  const LARGE_INTEGER before = Now();
  BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
  const double ms = Milliseconds(before, Now());
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return ms;
}

// A window covering the screen holding 200 child windows in a grid, for
// the overlay to list and outline.
HWND ShowManyWindows(int width, int height) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = L"KorrinBenchWindows";
  RegisterClassW(&wc);
  HWND host = CreateWindowExW(0, L"KorrinBenchWindows", L"", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr,
                              nullptr, wc.hInstance, nullptr);
  for (int i = 0; i < 199; ++i)
    CreateWindowExW(0, L"Button", L"", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, (i % 20) * (width / 20) + 4,
                    (i / 20) * (height / 10) + 4, width / 20 - 8, height / 10 - 8, host, nullptr, wc.hInstance,
                    nullptr);
  return host;
}

int main() {
  ui::Init();
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  HWND many = ShowManyWindows(width, height);
  MSG pending;
  while (PeekMessageW(&pending, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&pending);
  tools::OverlayState state(width, height);
  double ready_ms = 0, first_paint_ms = 0;
  const double screen_read_ms = ScreenReadMilliseconds(width, height);
  std::vector<double> moves, hovers;
  const LARGE_INTEGER start = Now();
  // The drag comes from another thread, one message at a time: each send
  // returns once the overlay has handled the move, redraw included.
  std::thread driver([&] {
    HWND overlay = nullptr;
    while (!(overlay = FindWindowW(tools::kOverlayClass, nullptr)) || !IsWindowVisible(overlay)) Sleep(1);
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(overlay, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored);
    ready_ms = Milliseconds(start, Now());
    // Its first paint, which the system does once it is shown.
    const LARGE_INTEGER before_paint = Now();
    RedrawWindow(overlay, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    first_paint_ms = Milliseconds(before_paint, Now());
    for (int i = 0; i < 300; ++i) {
      const int x = 10 + (i * 37) % (width - 20), y = 10 + (i * 23) % (height - 20);
      const LARGE_INTEGER before = Now();
      SendMessageW(overlay, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
      hovers.push_back(Milliseconds(before, Now()));
    }
    SendMessageW(overlay, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
    for (int i = 0; i < 300; ++i) {
      const int x = 100 + (i * 7) % (width - 200), y = 100 + (i * 5) % (height - 200);
      const LARGE_INTEGER before = Now();
      SendMessageW(overlay, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y));
      moves.push_back(Milliseconds(before, Now()));
    }
    SendMessageW(overlay, WM_LBUTTONUP, 0, MAKELPARAM(400, 300));
    SendMessageW(overlay, WM_RBUTTONUP, 0, 0);  // clears the selection
    SendMessageW(overlay, WM_RBUTTONUP, 0, 0);  // closes
  });
  bool closed = false;
  tools::OpenCaptureOverlay(nullptr, &state, [&closed] {
    closed = true;
    PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);  // the close came as a sent message
  });
  MSG msg;
  while (!closed && GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  driver.join();
  std::sort(moves.begin(), moves.end());
  const size_t slowest_hover = static_cast<size_t>(std::max_element(hovers.begin(), hovers.end()) - hovers.begin());
  std::sort(hovers.begin(), hovers.end());
  DestroyWindow(many);
  std::printf("screen %dx%d\n", width, height);
  std::printf("  overlay ready after %.1f ms (goal: <= the screen read, %.1f ms, + 60), its first paint %.1f ms\n",
              ready_ms, screen_read_ms, first_paint_ms);
  std::printf(
      "  outline and magnifier per mouse move, %zu windows listed: median %.2f ms, worst %.2f ms over %zu "
      "moves, the worst the move %zu (goal: median <= 8, worst <= 16)\n",
      state.window_count(), hovers[hovers.size() / 2], hovers.back(), hovers.size(), slowest_hover + 1);
  std::printf("  redraw per mouse move: median %.2f ms, worst %.2f ms over %zu moves (goal <= 16)\n",
              moves[moves.size() / 2], moves.back(), moves.size());
  return 0;
}
