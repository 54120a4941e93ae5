// The screen-capture overlay's state and rules, apart from its window: what a
// press, a move, a release, a key or a close request does to the selection,
// and what the window must then do (capture the mouse, redraw, change the
// pointer, copy a rectangle to the clipboard, close). Also the pure rules the
// window draws with: the ordered selection, its eight grab handles, the zone
// under the pointer and the info panel. Before the first drag it outlines
// the window under the pointer (from the windows listed at the freeze) and a
// click takes it; a magnifier follows the pointer and names its colour.
// Every point is a screen coordinate: the overlay covers the virtual screen,
// every monitor of the desktop (OverlayDesktop), so a point on a monitor
// left of or above the primary one is negative. All are within the 16-bit
// range of mouse messages.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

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

// The monitors the overlay spans, each its rectangle in screen coordinates
// (the primary one's top-left corner at 0,0). The overlay and its frozen
// picture cover the rectangle holding them all; the magnifier and the info
// panel stay on the monitor the pointer is on.
struct OverlayDesktop {
  std::vector<OverlayRect> monitors;

  // A desktop of one monitor, width x height, at the origin.
  static OverlayDesktop OneMonitor(int width, int height);
  // The rectangle holding every monitor (the virtual screen); without a
  // monitor (0,0)-(-1,-1), which holds nothing.
  OverlayRect Bounds() const;
  // The monitor holding the point, else the one nearest to it (a desktop's
  // monitors need not fill its bounds: a point between them is on none);
  // Bounds() without a monitor.
  OverlayRect MonitorAt(int x, int y) const;
};

// A window of the screen as it stood at the freeze: its rectangle clipped
// to the virtual screen and to the client area of every window it lies in, and its
// parent's index in the list (-1 for a top-level window). Parents come
// before their children, and of the windows of one parent the front one
// first.
struct OverlayWindow {
  OverlayRect rect;
  int parent = -1;
};

// The deepest window whose rectangle holds the point: the front top-level
// window holding it, then its front child holding it, and so on; -1 when
// none does.
int WindowAt(const std::vector<OverlayWindow>& windows, int x, int y);

struct OverlayColour {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const OverlayColour& o) const { return r == o.r && g == o.g && b == o.b; }
};
std::string ColourHex(OverlayColour c);     // "#1A2B3C"
std::string ColourTriple(OverlayColour c);  // "26,43,60"

// The magnifier: the 15 x 15 pixels around the pointer, 8 times enlarged,
// the centre one framed, above four lines of text.
constexpr int kMagnifierCells = 15;
constexpr int kMagnifierZoom = 8;
constexpr int kMagnifierLines = 4;
constexpr int kMagnifierLineHeight = 14;
constexpr int kMagnifierWidth = kMagnifierCells * kMagnifierZoom + 2;  // a pixel of frame each side
constexpr int kMagnifierHeight = kMagnifierWidth + kMagnifierLines * kMagnifierLineHeight + 4;

// Where the magnifier lies for the pointer at (cx, cy) on `monitor` (the
// pointer's): beside it, below right first, then below left, above right
// and above left, then right and left of `avoid` (the info panel while it
// shows, as FrameRect takes it), the first wholly on the monitor and clear
// of `avoid`; when none is, below right pushed onto the monitor. It never
// reaches onto another monitor, which may lie elsewhere or not at all.
OverlayRect MagnifierRect(int cx, int cy, const OverlayRect& monitor, const std::optional<OverlayRect>& avoid);
// Its lines: the pointer's position, the centre pixel's colour as RGB() and
// as #RRGGBB, and the selection's size while one is drawn, else the note of
// the last copy, else how to copy.
std::array<std::string, kMagnifierLines> MagnifierLines(int cx, int cy, const std::optional<OverlayRect>& drawn,
                                                        OverlayColour colour, const std::string& note);

// What the window does after an event, in the order of the fields.
struct OverlayRequests {
  bool release_mouse = false;
  bool capture_mouse = false;
  // Put this part of the frozen screen on the clipboard as a bitmap of
  // Width() x Height() pixels; it lies inside the virtual screen.
  std::optional<OverlayRect> copy;
  bool redraw = false;            // RedrawOverlay
  bool show_screen_copy = false;  // the frozen picture alone, no selection
  std::optional<OverlayCursor> cursor;  // only when the pointer changes
  bool close = false;
  bool refuse_close = false;  // answer to a close request: keep the overlay
  // Draw again for the outline and the magnifier, the selection unchanged.
  bool repaint = false;
  std::optional<std::string> clipboard_text;  // put this text on the clipboard
  std::optional<OverlayPoint> move_pointer;   // put the pointer here
};

// The selection with x1 <= x2 and y1 <= y2.
OverlayRect OrderedRect(const OverlayRect& r);
// The grab handles of an ordered selection; halves are cut toward zero.
OverlayHandles HandleRects(const OverlayRect& ordered);
// The zone at (x, y) of a selection and the handles of its last redraw:
// handles and edges first, then the inside, else kZoneNone.
int HitZoneAt(const OverlayRect& sel, const OverlayHandles& handles, int x, int y);
OverlayCursor CursorForZone(int zone);

// The info panel shown while dragging, for the cursor at (cx, cy) on
// `monitor` (the cursor's): where its text starts (left of the cursor near
// the monitor's right edge, below it in the monitor's top rows), its six
// lines (GBK, 12 pixels apart) and its frame as FrameRect takes it (right
// and bottom outside).
OverlayPoint InfoPanelPlace(int cx, int cy, const OverlayRect& monitor);
std::array<std::string, 6> InfoPanelLines(const OverlayRect& ordered, int cx, int cy);
OverlayRect InfoPanelFrame(const OverlayPoint& place);

// How far the pointer may go from a press, either way, for the release to
// be a click that takes the outlined window rather than a drawn rectangle.
constexpr int kClickTravel = 2;

class OverlayState {
 public:
  explicit OverlayState(const OverlayDesktop& desktop);
  // A desktop of one monitor at the origin (OverlayDesktop::OneMonitor).
  OverlayState(int screen_width, int screen_height);

  // The record outlives its overlay: a later overlay of the same run starts
  // from what the last one left (its rectangle is drawn until the first
  // press) with the desktop of its own time and the overlay's pointer, the
  // button up, and no windows or pixels until they are given.
  void Reopen(const OverlayDesktop& desktop);
  void Reopen(int screen_width, int screen_height);
  const OverlayDesktop& desktop() const { return desktop_; }

  OverlayRequests LeftPressed(int x, int y);
  OverlayRequests MouseMoved(int x, int y);
  OverlayRequests LeftReleased(int x, int y);
  OverlayRequests RightReleased();
  OverlayRequests DoubleClicked(int x, int y);
  // A key code with whether Shift, Ctrl or Alt is held; the cursor is where
  // the pointer is now. C copies the colour under the pointer, and the
  // arrows before a selection move it a pixel, from the last place
  // MouseMoved gave (where the magnifier shows it), the cursor when there
  // was none: onto the next monitor where one adjoins, never off them all.
  OverlayRequests KeyPressed(int key, bool modifier, int cursor_x, int cursor_y);
  struct Modifiers {
    bool shift = false, ctrl = false, alt = false;
  };
  OverlayRequests KeyPressed(int key, Modifiers modifiers, int cursor_x, int cursor_y);
  // The wheel turned away from the user (positive) or toward.
  OverlayRequests WheelTurned(int delta);
  OverlayRequests CloseRequested();

  // The windows as they stood at the freeze (see OverlayWindow), and how the
  // frozen picture's pixels are read; both until the next Reopen.
  void SetWindows(std::vector<OverlayWindow> windows);
  void SetPixelReader(std::function<OverlayColour(int x, int y)> read);

  // The window outlined now: before the first press of an overlay without a
  // selection, the window under the pointer, or the parent the user stepped
  // out to.
  std::optional<OverlayRect> outline() const;
  // The pointer's last known place, whether one is known, its colour, and
  // the magnifier's note.
  const OverlayPoint& pointer() const { return pointer_; }
  bool pointer_known() const { return pointer_known_; }
  OverlayColour PointerColour() const;
  const std::string& note() const { return note_; }
  size_t window_count() const { return windows_.size(); }
  // Whether C put a colour on the clipboard in this overlay.
  bool colour_copied() const { return colour_copied_; }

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
  void Point(int x, int y, OverlayRequests* out);
  bool Idle() const { return !has_selection_ && !pressed_; }
  int Outlined() const;

  OverlayDesktop desktop_;
  OverlayRect bounds_;  // desktop_.Bounds()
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
  std::vector<OverlayWindow> windows_;
  std::function<OverlayColour(int, int)> read_pixel_;
  OverlayPoint pointer_;
  bool pointer_known_ = false;
  int hover_ = -1;     // the deepest window under the pointer
  int steps_out_ = 0;  // how many parents up from it the outline is
  std::optional<OverlayRect> press_outline_;  // outlined when the button went down
  long long press_travel_ = 0;                // how far the pointer went from the press
  bool colour_copied_ = false;
  std::string note_;
};

}  // namespace tools
