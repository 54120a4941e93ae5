// Dots per inch. The forms are designed at 96 DPI; a window shows them at
// its own DPI (the DPI of the monitor it is on: the programs declare
// themselves per-monitor aware), so every designed position, size and font
// goes through Scale with the DPI of the window it is in. The functions
// Windows 7 and Wine 8 lack are looked up at run time (ui/system_functions.h).
#pragma once

#include <windows.h>

namespace ui {

constexpr int kDesignDpi = 96;

// A designed length (at 96 DPI) at that DPI, rounded to the nearest pixel.
inline int Scale(int designed, int dpi) { return MulDiv(designed, dpi, kDesignDpi); }
// A length at that DPI back in designed pixels.
inline int Unscale(int pixels, int dpi) { return MulDiv(pixels, kDesignDpi, dpi); }
// A length at one DPI at another (a window moved to a monitor of another scale).
inline int Rescale(int pixels, int from_dpi, int to_dpi) { return MulDiv(pixels, to_dpi, from_dpi); }

// The DPI the system lays out new windows in: the primary monitor's.
int SystemDpi();
// The DPI of a window (and of its children): GetDpiForWindow where the
// system has it, the system's DPI elsewhere.
int WindowDpi(HWND hwnd);

}  // namespace ui
