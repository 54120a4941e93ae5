#include "ui/fonts.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

#include "ui/dpi.h"

namespace ui {

namespace {

HFONT SongFont(int pixels) {
  return CreateFontW(-pixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"宋体");
}

// The fonts of each DPI a window has been shown in, kept for the run.
HFONT FontAt(int pixels, int dpi) {
  static std::mutex mutex;
  static std::map<std::pair<int, int>, HFONT> fonts;
  std::lock_guard<std::mutex> lock(mutex);
  HFONT& font = fonts[{pixels, dpi}];
  if (!font) font = SongFont(FontPixels(pixels, dpi));
  return font;
}

}  // namespace

int FontPixels(int designed, int dpi) { return std::max(2, Scale(designed, dpi) / 2 * 2); }

HFONT DefaultFont(int dpi) { return FontAt(12, dpi); }

HFONT LargeFont(int dpi) { return FontAt(16, dpi); }

}  // namespace ui
