/*
 * Finds the DPI of the system or of one window by trying the newest Windows call first and falling
 * back step by step. Each looked-up function is kept in a static, so the search runs once. A zero
 * or failed answer moves on to the next source, ending at kDesignDpi.
 */
#include "ui/dpi.h"

#include <cwchar>

namespace ui {

namespace {

template <typename T>
T Lookup(const wchar_t* module_name, const char* name) {
  HMODULE module = GetModuleHandleW(module_name);
  // The library is loaded on demand and not released, because the callers keep pointers into it.
  if (!module && wcscmp(module_name, L"shcore.dll") == 0) module = LoadLibraryW(L"shcore.dll");
  return module ? reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

}  // namespace

int SystemDpi() {
  using ForSystem = UINT(WINAPI*)();
  static const ForSystem for_system = Lookup<ForSystem>(L"user32.dll", "GetDpiForSystem");
  if (for_system) {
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
  using ForWindow = UINT(WINAPI*)(HWND);
  static const ForWindow for_window = Lookup<ForWindow>(L"user32.dll", "GetDpiForWindow");
  if (for_window && hwnd) {
    if (UINT dpi = for_window(hwnd)) return static_cast<int>(dpi);
  }
  // Windows 8.1 and the first Windows 10: the DPI of the window's monitor.
  using ForMonitor = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  // Looked up only where GetDpiForWindow is missing; otherwise the monitor step is skipped.
  static const ForMonitor for_monitor = for_window ? nullptr : Lookup<ForMonitor>(L"shcore.dll", "GetDpiForMonitor");
  if (for_monitor && hwnd) {
    UINT x = 0, y = 0;
    if (SUCCEEDED(for_monitor(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), 0 /* effective */, &x, &y)) && y)
      return static_cast<int>(y);
  }
  return SystemDpi();
}

}  // namespace ui
