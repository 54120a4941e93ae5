#include "ui/dpi.h"

#include "ui/system_functions.h"

namespace ui {

int SystemDpi() {
  if (const auto for_system = system::GetDpiForSystem.get()) {
    if (UINT dpi = for_system()) return static_cast<int>(dpi);
  }
  static const int screen_dpi = [] {
    HDC screen = GetDC(nullptr);
    int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : kDesignDpi;
  }();
  return screen_dpi;
}

int WindowDpi(HWND hwnd) {
  const auto for_window = system::GetDpiForWindow.get();
  if (for_window && hwnd) {
    if (UINT dpi = for_window(hwnd)) return static_cast<int>(dpi);
  }
  // Windows 8.1 and the first Windows 10: the DPI of the window's monitor.
  const auto for_monitor = for_window ? nullptr : system::GetDpiForMonitor.get();
  if (for_monitor && hwnd) {
    UINT x = 0, y = 0;
    if (SUCCEEDED(for_monitor(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), 0 /* effective */, &x, &y)) && y)
      return static_cast<int>(y);
  }
  return SystemDpi();
}

}  // namespace ui
