// Walks what a user can reach of Korrin's main window with real clicks: each
// page of the navigation bar and each page of a page (the button bars of the
// capture, tools and spy windows), stopping at each once it shows.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace drive {

// A place the walk stops at: a short name for files ("capture-post") and
// the window that shows it.
struct TourStop {
  std::wstring name;
  HWND window;
};

// Every stop of Korrin's main window, in the navigation bar's order.
void WalkKorrin(HWND main, const std::function<void(const TourStop&)>& at);

}  // namespace drive
