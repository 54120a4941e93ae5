// Where windows lie on the screen and what it shows of them: their
// rectangles, the part of a control its windows let show, pixels and
// screenshots, and the screen's DPI for the programs a test starts.
#pragma once

#include <windows.h>

#include <string>

namespace drive {

RECT ScreenRect(HWND hwnd);
// Place and size in the parent's client area.
RECT RectInParent(HWND hwnd);
// The part of a window the screen can show: its rectangle clipped by the
// client area of every window it lies in (a tab control's page area for the
// controls on its pages), in screen coordinates; empty when none of it shows.
RECT VisibleRect(HWND hwnd);

// Saves what the screen shows of the window as a PNG file.
bool Screenshot(HWND hwnd, const std::wstring& png_path);
// The colour the screen shows at a point of the window's client area.
COLORREF ScreenPixel(HWND hwnd, int x, int y);
// Where tests put their screenshots (environment KORRIN_SHOTS, else the test folder).
std::wstring ShotPath(const std::wstring& file_name);

// The screen's DPI for the programs started while it lives (the prefix's
// HKCU\Control Panel\Desktop LogPixels, which Wine reads when a program
// starts); the earlier setting comes back after. This process keeps the
// DPI it started with.
class ScreenDpi {
 public:
  explicit ScreenDpi(int dpi);
  ~ScreenDpi();
  ScreenDpi(const ScreenDpi&) = delete;
  ScreenDpi& operator=(const ScreenDpi&) = delete;

 private:
  HKEY key_ = nullptr;
  DWORD old_ = 0;
  bool had_ = false;
};

}  // namespace drive
