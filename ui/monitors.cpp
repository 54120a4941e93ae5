#include "ui/monitors.h"

namespace ui {

namespace {

BOOL CALLBACK OnMonitor(HMONITOR, HDC, RECT* place, LPARAM data) {
  // Called by the system: nothing is let through it.
  try {
    reinterpret_cast<std::vector<RECT>*>(data)->push_back(*place);
    return TRUE;
  } catch (...) {
    return FALSE;
  }
}

}  // namespace

RECT WorkArea(HWND hwnd) {
  const HMONITOR monitor =
      hwnd ? MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST) : MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (monitor && GetMonitorInfoW(monitor, &info)) return info.rcWork;
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  return work;
}

RECT VirtualScreen() {
  const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  return {left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN), top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

std::vector<RECT> MonitorRects() {
  std::vector<RECT> monitors;
  EnumDisplayMonitors(nullptr, nullptr, OnMonitor, reinterpret_cast<LPARAM>(&monitors));
  if (monitors.empty()) monitors.push_back(VirtualScreen());
  return monitors;
}

}  // namespace ui
