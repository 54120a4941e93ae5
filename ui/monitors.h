// Where the monitors are, in the screen's pixels (the programs are
// per-monitor aware, so these are the monitors' own): the work area of the
// monitor a window is on, the virtual screen that holds every monitor, and
// each monitor's rectangle. The primary monitor's top-left corner is 0,0;
// a monitor left of it or above it lies at negative coordinates.
#pragma once

#include <windows.h>

#include <vector>

namespace ui {

// The work area (the monitor less the taskbar and other docked bars) of
// the monitor the window is on, or is nearest to; the primary monitor's
// for a null window.
RECT WorkArea(HWND hwnd);

// The rectangle holding every monitor (SM_XVIRTUALSCREEN and the rest).
RECT VirtualScreen();

// Each monitor's rectangle; at least one (the virtual screen, should the
// system list none).
std::vector<RECT> MonitorRects();

}  // namespace ui
