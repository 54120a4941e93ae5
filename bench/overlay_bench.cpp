// What the screen-capture overlay costs on this screen: the time from the
// start of a capture to the overlay shown and ready, and the time each mouse
// move of a drag takes to redraw the whole screen (median and worst of 300).
// Best run on a 1920x1080 screen (see README.md).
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

int main() {
  ui::Init();
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  tools::OverlayState state(width, height);
  double ready_ms = 0;
  std::vector<double> moves;
  const LARGE_INTEGER start = Now();
  // The drag comes from another thread, one message at a time: each send
  // returns once the overlay has handled the move, redraw included.
  std::thread driver([&] {
    HWND overlay = nullptr;
    while (!(overlay = FindWindowW(tools::kOverlayClass, nullptr)) || !IsWindowVisible(overlay)) Sleep(1);
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(overlay, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored);
    ready_ms = Milliseconds(start, Now());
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
  std::printf("screen %dx%d\n", width, height);
  std::printf("  overlay ready after %.1f ms (goal <= 100)\n", ready_ms);
  std::printf("  redraw per mouse move: median %.2f ms, worst %.2f ms over %zu moves (goal <= 16)\n",
              moves[moves.size() / 2], moves.back(), moves.size());
  return 0;
}
