#include "testsupport/screen.h"

#include <commctrl.h>

#include "testsupport/controls.h"
#include "testsupport/environment.h"
#include "testsupport/programs.h"
#include "testsupport/remote_buffer.h"
#include "testsupport/waiting.h"
#include "ui/image.h"

namespace drive {

RECT ScreenRect(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  return r;
}

RECT RectInParent(HWND hwnd) {
  RECT r = ScreenRect(hwnd);
  if (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD) MapWindowPoints(HWND_DESKTOP, GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

RECT VisibleRect(HWND hwnd) {
  RECT visible = ScreenRect(hwnd);
  for (HWND child = hwnd; GetWindowLongPtrW(child, GWL_STYLE) & WS_CHILD;) {
    HWND parent = GetParent(child);
    if (!parent) break;
    RECT area{};
    GetClientRect(parent, &area);
    if (ClassOf(parent) == WC_TABCONTROLW) {
      RemoteBuffer remote(parent, sizeof(RECT));
      remote.Write(&area, sizeof(area));
      Ask(parent, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(remote.address()));
      remote.Read(&area, sizeof(area));
    }
    MapWindowPoints(parent, HWND_DESKTOP, reinterpret_cast<POINT*>(&area), 2);
    if (!IntersectRect(&visible, &visible, &area)) return RECT{};
    child = parent;
  }
  return visible;
}

bool Screenshot(HWND hwnd, const std::wstring& png_path) {
  PauseAndPing(hwnd);
  Sleep(200);  // let the window finish painting
  return ui::SaveScreenRect(ScreenRect(hwnd), png_path);
}

COLORREF ScreenPixel(HWND hwnd, int x, int y) {
  POINT p{x, y};
  ClientToScreen(hwnd, &p);
  HDC screen = GetDC(nullptr);
  COLORREF colour = GetPixel(screen, p.x, p.y);
  ReleaseDC(nullptr, screen);
  return colour;
}

std::wstring ShotPath(const std::wstring& file_name) {
  std::wstring dir = EnvironmentValue(L"KORRIN_SHOTS");
  if (dir.empty()) dir = TestDir();
  for (size_t at = dir.find(L'\\', 3); at != std::wstring::npos; at = dir.find(L'\\', at + 1))
    CreateDirectoryW(dir.substr(0, at).c_str(), nullptr);
  CreateDirectoryW(dir.c_str(), nullptr);
  return dir + L"\\" + file_name;
}

ScreenDpi::ScreenDpi(int dpi) {
  RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr,
                  &key_, nullptr);
  if (!key_) return;
  DWORD size = sizeof(old_);
  had_ = RegQueryValueExW(key_, L"LogPixels", nullptr, nullptr, reinterpret_cast<BYTE*>(&old_), &size) == ERROR_SUCCESS;
  const DWORD value = static_cast<DWORD>(dpi);
  RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
}

ScreenDpi::~ScreenDpi() {
  if (!key_) return;
  if (had_)
    RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&old_), sizeof(old_));
  else
    RegDeleteValueW(key_, L"LogPixels");
  RegCloseKey(key_);
}

}  // namespace drive
