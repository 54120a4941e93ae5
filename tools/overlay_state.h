// The screen-capture overlay's state and rules, apart from its window: what a
// press, a move, a release, a key or a close request does to the selection,
// and what the window must then do (capture the mouse, redraw, change the
// pointer, copy a rectangle to the clipboard, close). Also the pure rules the
// window draws with: the ordered selection, its eight grab handles, the zone
// under the pointer and the info panel. Every point is a screen coordinate
// (the overlay covers the screen), within the 16-bit range of mouse messages.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace tools {

// Two corners x1, y1 and x2, y2, both inside the rectangle.
struct OverlayRect {
  int x1 = 0;
  int y1 = 0;
  int x2 = 0;
  int y2 = 0;
  // Both border pixels count: (10,10)-(19,14) is 10 wide and 5 high.
  long long Width() const { return static_cast<long long>(x2) - x1 + 1; }
  long long Height() const { return static_cast<long long>(y2) - y1 + 1; }
  bool operator==(const OverlayRect& o) const { return x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2; }
  bool operator!=(const OverlayRect& o) const { return !(*this == o); }
};

struct OverlayPoint {
  int x = 0;
  int y = 0;
  bool operator==(const OverlayPoint& o) const { return x == o.x && y == o.y; }
};

// The overlay's own arrow or one of the standard size pointers.
enum class OverlayCursor { kOverlay, kSizeNwse, kSizeNs, kSizeNesw, kSizeWe, kSizeAll };

// Zones of HitTest: the part of the selection under the pointer.
enum HitZones : int {
  kZoneNone = 0,
  kZoneTopLeft = 1,
  kZoneTop = 2,
  kZoneTopRight = 3,
  kZoneLeft = 4,
  kZoneRight = 5,
  kZoneBottomLeft = 6,
  kZoneBottom = 7,
  kZoneBottomRight = 8,
  kZoneInside = 9,
};

// Top-left, top-middle, top-right, left-middle, right-middle, bottom-left,
// bottom-middle, bottom-right: each the square from (cx - 2, cy - 2) to
// (cx + 2, cy + 2) around its point.
using OverlayHandles = std::array<OverlayRect, 8>;

// What the window does after an event, in the order of the fields.
struct OverlayRequests {
  bool release_mouse = false;
  bool capture_mouse = false;
  // Put this part of the frozen screen on the clipboard as a bitmap of
  // Width() x Height() pixels; it lies inside the screen.
  std::optional<OverlayRect> copy;
  bool redraw = false;            // RedrawOverlay
  bool show_screen_copy = false;  // the frozen picture alone, no selection
  std::optional<OverlayCursor> cursor;  // only when the pointer changes
  bool close = false;
  bool refuse_close = false;  // answer to a close request: keep the overlay
};

// The selection with x1 <= x2 and y1 <= y2.
OverlayRect OrderedRect(const OverlayRect& r);
// The grab handles of an ordered selection; halves are cut toward zero.
OverlayHandles HandleRects(const OverlayRect& ordered);
// The zone at (x, y) of a selection and the handles of its last redraw:
// handles and edges first, then the inside, else kZoneNone.
int HitZoneAt(const OverlayRect& sel, const OverlayHandles& handles, int x, int y);
OverlayCursor CursorForZone(int zone);

// The info panel shown while dragging, for the cursor at (cx, cy) on a
// screen sw pixels wide: where its text starts, its six lines (GBK, 12
// pixels apart) and its frame as FrameRect takes it (right and bottom
// outside).
OverlayPoint InfoPanelPlace(int cx, int cy, int screen_width);
std::array<std::string, 6> InfoPanelLines(const OverlayRect& ordered, int cx, int cy);
OverlayRect InfoPanelFrame(const OverlayPoint& place);

class OverlayState {
 public:
  OverlayState(int screen_width, int screen_height);

  // The record outlives its overlay: a later overlay of the same run starts
  // from what the last one left (its rectangle is drawn until the first
  // press) with the screen size of its own time and the overlay's pointer.
  void Reopen(int screen_width, int screen_height);

  OverlayRequests LeftPressed(int x, int y);
  OverlayRequests MouseMoved(int x, int y);
  OverlayRequests LeftReleased(int x, int y);
  OverlayRequests RightReleased();
  OverlayRequests DoubleClicked(int x, int y);
  // A key code with whether Shift, Ctrl or Alt is held; the cursor is where
  // the pointer is now.
  OverlayRequests KeyPressed(int key, bool modifier, int cursor_x, int cursor_y);
  OverlayRequests CloseRequested();

  const OverlayRect& sel_rect() const { return sel_rect_; }
  bool has_selection() const { return has_selection_; }
  bool pressed() const { return pressed_; }
  bool adjusting() const { return adjusting_; }
  int hit_zone() const { return hit_zone_; }
  const OverlayHandles& handles() const { return handles_; }
  const OverlayPoint& move_anchor() const { return move_anchor_; }
  const OverlayPoint& press_point() const { return press_point_; }
  bool drag_cancelled() const { return drag_cancelled_; }
  OverlayCursor cursor() const { return cursor_; }

 private:
  void Redraw(OverlayRequests* out);
  void HitTest(int x, int y, OverlayRequests* out);
  void Move(int x, int y, OverlayRequests* out);
  void ClearOrClose(OverlayRequests* out);
  void CopyAndClose(int x, int y, OverlayRequests* out);
  void Cancel(OverlayRequests* out);

  int screen_width_ = 0;
  int screen_height_ = 0;
  OverlayRect sel_rect_;
  bool has_selection_ = false;
  bool pressed_ = false;
  bool adjusting_ = false;
  int hit_zone_ = kZoneNone;
  OverlayHandles handles_{};
  OverlayPoint move_anchor_;
  OverlayPoint press_point_;
  bool drag_cancelled_ = false;
  OverlayCursor cursor_ = OverlayCursor::kOverlay;  // the pointer shown
};

}  // namespace tools
