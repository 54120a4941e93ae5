#include "ui/dpi.h"

namespace ui {

namespace {

template <typename T>
T Lookup(const char* name) {
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  return user32 ? reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(user32, name))) : nullptr;
}

}  // namespace

int SystemDpi() {
  using ForSystem = UINT(WINAPI*)();
  static const ForSystem for_system = Lookup<ForSystem>("GetDpiForSystem");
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
  static const ForWindow for_window = Lookup<ForWindow>("GetDpiForWindow");
  if (for_window && hwnd) {
    if (UINT dpi = for_window(hwnd)) return static_cast<int>(dpi);
  }
  return SystemDpi();
}

}  // namespace ui
