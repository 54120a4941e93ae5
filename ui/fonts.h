// The fonts of the controls: SimSun in the GB2312 character set, made once
// for each DPI a window shows in and kept for the run.
#pragma once

#include <windows.h>

namespace ui {

// The height in pixels of a font designed at `designed` pixels, at that
// DPI: the scaled height rounded down to an even number. SimSun's Latin
// letters are half as wide as its Chinese characters, so at an even height
// every text is at most as wide as its designed width scaled: at 15 pixels
// a Latin letter would take 8 and run past its scaled box.
int FontPixels(int designed, int dpi);
// The font of every control: SimSun 9 point (12 pixels at 96 DPI), at a
// window's DPI.
HFONT DefaultFont(int dpi);
// SimSun 12 pt, for labels flagged kLargeText.
HFONT LargeFont(int dpi);

}  // namespace ui
