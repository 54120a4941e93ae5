/*
 * Fills areas with solid colours and paints what lies behind a control. Brushes come from one map
 * kept until exit, so callers must not delete them.
 */
#include "ui/paint.h"

#include <map>

#include "ui/controls.h"

namespace ui {

namespace {

// The brushes made for the run, deleted at its end.
class Brushes {
 public:
  ~Brushes() {
    for (auto& [colour, brush] : brushes_) DeleteObject(brush);
  }
  HBRUSH Of(COLORREF colour) {
    HBRUSH& brush = brushes_[colour];
    if (!brush) brush = CreateSolidBrush(colour);
    return brush;
  }

 private:
  std::map<COLORREF, HBRUSH> brushes_;
};

}  // namespace

HBRUSH SolidBrush(COLORREF colour) {
  // A few colours for the whole run.
  static Brushes brushes;
  return brushes.Of(colour);
}

void Fill(HDC dc, const RECT& r, COLORREF colour) { FillRect(dc, &r, SolidBrush(colour)); }

void PaintBehind(const Control& control, COLORREF own_colour, HDC dc, const RECT& r) {
  HWND hwnd = control.hwnd();
  if (own_colour == CLR_INVALID && (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD)) {
    HWND parent = GetParent(hwnd);
    POINT origin{0, 0};
    // For a child at (10, 20) in its parent, the viewport moves by (-10, -20), so the parent's
    // point (10, 20) lands on the child's (0, 0).
    MapWindowPoints(hwnd, parent, &origin, 1);
    POINT old;
    OffsetViewportOrgEx(dc, -origin.x, -origin.y, &old);
    LRESULT painted = SendMessageW(parent, kPaintBackground, reinterpret_cast<WPARAM>(dc), 0);
    SetViewportOrgEx(dc, old.x, old.y, nullptr);
    // A parent that answers 0 painted nothing, and the plain fill below takes over.
    if (painted) return;
  }
  Fill(dc, r, own_colour != CLR_INVALID ? own_colour : control.background());
}

}  // namespace ui
