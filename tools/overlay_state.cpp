#include "tools/overlay_state.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <utility>

namespace tools {

namespace {

// Mouse messages carry 16-bit coordinates and the arrow keys move a pixel at
// a time, so real points stay far inside this; holding every input and
// result to it keeps all the sums below from overflowing, whatever comes in.
constexpr long long kCoordLimit = 1 << 24;

int Coord(long long v) { return static_cast<int>(std::clamp(v, -kCoordLimit, kCoordLimit)); }

OverlayRect Clamped(const OverlayRect& r) { return {Coord(r.x1), Coord(r.y1), Coord(r.x2), Coord(r.y2)}; }

bool Inside(const OverlayRect& r, int x, int y) {
  const OverlayRect o = OrderedRect(r);
  return o.x1 <= x && x <= o.x2 && o.y1 <= y && y <= o.y2;
}

// The point moved into the rectangle by the shortest way; into its
// top-left corner when it holds nothing.
OverlayPoint ClampInto(const OverlayRect& r, int x, int y) {
  return {std::clamp(x, r.x1, std::max(r.x1, r.x2)), std::clamp(y, r.y1, std::max(r.y1, r.y2))};
}

// How far the point lies from the rectangle, squared; 0 inside.
long long DistanceSquared(const OverlayRect& r, int x, int y) {
  const OverlayPoint nearest = ClampInto(r, x, y);
  const long long dx = static_cast<long long>(x) - nearest.x, dy = static_cast<long long>(y) - nearest.y;
  return dx * dx + dy * dy;
}

// The edges that take a zone besides its handle: the pointer exactly on the
// edge's line, from lower bound - 1 to upper bound - 3. That runs from inside
// the near corner's handle (tested first) up to the far corner's handle, so
// the whole edge grabs.
enum class Edge { kNone, kTop, kLeft, kRight, kBottom };

bool OnEdge(const OverlayRect& r, Edge edge, int x, int y) {
  const bool across_x = r.x1 - 2 < x && x < r.x2 - 2;
  const bool across_y = r.y1 - 2 < y && y < r.y2 - 2;
  switch (edge) {
    case Edge::kTop: return y == r.y1 && across_x;
    case Edge::kLeft: return x == r.x1 && across_y;
    case Edge::kRight: return x == r.x2 && across_y;
    case Edge::kBottom: return y == r.y2 && across_x;
    case Edge::kNone: break;
  }
  return false;
}

// Tried in this order; the first that holds gives the zone. The bottom-right
// handle comes first so that on a tiny selection it wins over the others.
struct ZoneTest {
  int zone;
  int handle;  // index into OverlayHandles
  Edge edge;
};

const ZoneTest kZoneTests[] = {
    {kZoneBottomRight, 7, Edge::kNone}, {kZoneTopLeft, 0, Edge::kNone},    {kZoneTop, 1, Edge::kTop},
    {kZoneTopRight, 2, Edge::kNone},    {kZoneLeft, 3, Edge::kLeft},       {kZoneRight, 4, Edge::kRight},
    {kZoneBottomLeft, 5, Edge::kNone},  {kZoneBottom, 6, Edge::kBottom},
};

const OverlayCursor kZoneCursors[] = {
    OverlayCursor::kOverlay,  OverlayCursor::kSizeNwse, OverlayCursor::kSizeNs,   OverlayCursor::kSizeNesw,
    OverlayCursor::kSizeWe,   OverlayCursor::kSizeWe,   OverlayCursor::kSizeNesw, OverlayCursor::kSizeNs,
    OverlayCursor::kSizeNwse, OverlayCursor::kSizeAll,
};

// Which corner coordinates a drag of zones 1 to 8 moves to the pointer.
struct ZoneGrip {
  int OverlayRect::*x;  // takes the pointer's x, or null
  int OverlayRect::*y;  // takes the pointer's y, or null
};

const ZoneGrip kZoneGrips[] = {
    {&OverlayRect::x1, &OverlayRect::y1}, {nullptr, &OverlayRect::y1}, {&OverlayRect::x2, &OverlayRect::y1},
    {&OverlayRect::x1, nullptr},          {&OverlayRect::x2, nullptr}, {&OverlayRect::x1, &OverlayRect::y2},
    {nullptr, &OverlayRect::y2},          {&OverlayRect::x2, &OverlayRect::y2},
};

constexpr int kEsc = 27;
constexpr int kEnter = 13;
constexpr int kDelete = 46;

struct ArrowKey {
  int key;
  int dx;
  int dy;
};

const ArrowKey kArrowKeys[] = {{37, -1, 0}, {38, 0, -1}, {39, 1, 0}, {40, 0, 1}};
constexpr int kControl = 17;
constexpr int kKeyC = 'C';

// "(a,b)", the ")" left off when cut.
std::string Pair(long long a, long long b, bool cut) {
  return "(" + std::to_string(a) + "," + std::to_string(b) + (cut ? "" : ")");
}

}  // namespace

OverlayDesktop OverlayDesktop::OneMonitor(int width, int height) {
  return {{{0, 0, std::max(0, Coord(width)) - 1, std::max(0, Coord(height)) - 1}}};
}

OverlayRect OverlayDesktop::Bounds() const {
  if (monitors.empty()) return {0, 0, -1, -1};
  OverlayRect bounds = monitors.front();
  for (const OverlayRect& m : monitors)
    bounds = {std::min(bounds.x1, m.x1), std::min(bounds.y1, m.y1), std::max(bounds.x2, m.x2),
              std::max(bounds.y2, m.y2)};
  return bounds;
}

OverlayRect OverlayDesktop::MonitorAt(int x, int y) const {
  if (monitors.empty()) return Bounds();
  x = Coord(x);
  y = Coord(y);
  const OverlayRect* nearest = &monitors.front();
  long long nearest_distance = DistanceSquared(Clamped(*nearest), x, y);
  for (const OverlayRect& m : monitors) {
    const long long distance = DistanceSquared(Clamped(m), x, y);
    if (distance < nearest_distance) {
      nearest = &m;
      nearest_distance = distance;
    }
  }
  return *nearest;
}

int WindowAt(const std::vector<OverlayWindow>& windows, int x, int y) {
  // Children follow their parent, the front one first: at each depth the
  // first that holds the point is the one the pointer is over.
  int found = -1;
  for (size_t i = 0; i < windows.size(); ++i) {
    const OverlayRect& r = windows[i].rect;
    if (windows[i].parent == found && r.x1 <= x && x <= r.x2 && r.y1 <= y && y <= r.y2) found = static_cast<int>(i);
  }
  return found;
}

std::string ColourHex(OverlayColour c) {
  char text[8];
  std::snprintf(text, sizeof(text), "#%02X%02X%02X", c.r, c.g, c.b);
  return text;
}

std::string ColourTriple(OverlayColour c) {
  return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

OverlayRect MagnifierRect(int cx, int cy, const OverlayRect& monitor, const std::optional<OverlayRect>& avoid) {
  // Clear of the pointer's picture too (32 x 32, its hot spot at 9,5).
  constexpr int kGap = 28;
  constexpr int w = kMagnifierWidth, h = kMagnifierHeight;
  const OverlayRect m = Clamped(monitor);
  cx = Coord(cx);
  cy = Coord(cy);
  const OverlayPoint corners[] = {
      {cx + kGap, cy + kGap}, {cx - kGap - w, cy + kGap}, {cx + kGap, cy - kGap - h}, {cx - kGap - w, cy - kGap - h}};
  std::vector<OverlayPoint> places(std::begin(corners), std::end(corners));
  if (avoid) {
    // Beside the panel, its top edge level with the panel's.
    const OverlayRect a = Clamped(*avoid);
    const int top = std::clamp(a.y1, m.y1, std::max(m.y1, m.y2 + 1 - h));
    places.push_back({a.x2 + 4, top});
    places.push_back({a.x1 - 4 - w, top});
  }
  for (const OverlayPoint& c : places) {
    const OverlayRect r{c.x, c.y, c.x + w - 1, c.y + h - 1};
    const bool on_monitor = r.x1 >= m.x1 && r.y1 >= m.y1 && r.x2 <= m.x2 && r.y2 <= m.y2;
    const bool clear = !avoid || r.x2 < avoid->x1 || r.x1 >= avoid->x2 || r.y2 < avoid->y1 || r.y1 >= avoid->y2;
    if (on_monitor && clear) return r;
  }
  const int x = std::clamp(cx + kGap, m.x1, std::max(m.x1, m.x2 + 1 - w));
  const int y = std::clamp(cy + kGap, m.y1, std::max(m.y1, m.y2 + 1 - h));
  return {x, y, x + w - 1, y + h - 1};
}

std::array<std::string, kMagnifierLines> MagnifierLines(int cx, int cy, const std::optional<OverlayRect>& drawn,
                                                        OverlayColour colour, const std::string& note) {
  std::string last = note.empty() ? "C、Shift+C 复制颜色" : note;
  if (drawn) {
    const OverlayRect r = OrderedRect(*drawn);
    last = std::to_string(r.Width()) + " × " + std::to_string(r.Height());
  }
  return {Pair(cx, cy, false), "RGB(" + ColourTriple(colour) + ")", ColourHex(colour), last};
}

OverlayRect OrderedRect(const OverlayRect& r) {
  return {std::min(r.x1, r.x2), std::min(r.y1, r.y2), std::max(r.x1, r.x2), std::max(r.y1, r.y2)};
}

OverlayHandles HandleRects(const OverlayRect& ordered) {
  const OverlayRect r = Clamped(ordered);
  const int mx = (r.x1 + r.x2) / 2;
  const int my = (r.y1 + r.y2) / 2;
  const OverlayPoint centres[] = {{r.x1, r.y1}, {mx, r.y1}, {r.x2, r.y1}, {r.x1, my},
                                  {r.x2, my},   {r.x1, r.y2}, {mx, r.y2}, {r.x2, r.y2}};
  OverlayHandles handles;
  for (size_t i = 0; i < handles.size(); ++i) {
    const OverlayPoint& c = centres[i];
    handles[i] = {c.x - 2, c.y - 2, c.x + 2, c.y + 2};
  }
  return handles;
}

int HitZoneAt(const OverlayRect& sel, const OverlayHandles& handles, int x, int y) {
  const OverlayRect r = Clamped(OrderedRect(sel));
  x = Coord(x);
  y = Coord(y);
  for (const ZoneTest& test : kZoneTests) {
    if (Inside(handles[test.handle], x, y) || OnEdge(r, test.edge, x, y)) return test.zone;
  }
  return Inside(r, x, y) ? kZoneInside : kZoneNone;
}

OverlayCursor CursorForZone(int zone) {
  return zone >= kZoneNone && zone <= kZoneInside ? kZoneCursors[zone] : OverlayCursor::kOverlay;
}

OverlayPoint InfoPanelPlace(int cx, int cy, const OverlayRect& monitor) {
  const OverlayRect m = Clamped(monitor);
  cx = Coord(cx);
  cy = Coord(cy);
  // The monitor's right edge, as its width is on the primary monitor.
  const int right = m.x2 + 1;
  return {cx > right - 70 ? cx - 64 : cx + 8, cy < m.y1 + 84 ? cy + 8 : cy - 80};
}

std::array<std::string, 6> InfoPanelLines(const OverlayRect& ordered, int cx, int cy) {
  const long long width = ordered.Width();
  return {"顶点位置", Pair(ordered.x1, ordered.y1, false), "矩形大小", Pair(width, ordered.Height(), width >= 1000),
          "光标坐标", Pair(cx, cy, cx >= 1000)};
}

OverlayRect InfoPanelFrame(const OverlayPoint& place) {
  const int px = Coord(place.x);
  const int py = Coord(place.y);
  return {px - 3, py - 3, px + 55, py + 75};
}

OverlayState::OverlayState(const OverlayDesktop& desktop) { Reopen(desktop); }

OverlayState::OverlayState(int screen_width, int screen_height)
    : OverlayState(OverlayDesktop::OneMonitor(screen_width, screen_height)) {}

void OverlayState::Reopen(int screen_width, int screen_height) {
  Reopen(OverlayDesktop::OneMonitor(screen_width, screen_height));
}

void OverlayState::Reopen(const OverlayDesktop& desktop) {
  desktop_.monitors.clear();
  for (const OverlayRect& m : desktop.monitors) desktop_.monitors.push_back(Clamped(m));
  bounds_ = desktop_.Bounds();
  cursor_ = OverlayCursor::kOverlay;
  // A drag the last overlay closed in the middle of ended with its window:
  // the next one starts with the button up and nothing cancelled.
  pressed_ = false;
  adjusting_ = false;
  hit_zone_ = kZoneNone;
  drag_cancelled_ = false;
  colour_copied_ = false;
  windows_.clear();
  read_pixel_ = nullptr;
  pointer_known_ = false;
  hover_ = -1;
  steps_out_ = 0;
  press_outline_.reset();
  note_.clear();
}

void OverlayState::SetWindows(std::vector<OverlayWindow> windows) {
  windows_ = std::move(windows);
  hover_ = pointer_known_ ? WindowAt(windows_, pointer_.x, pointer_.y) : -1;
  steps_out_ = 0;
}

void OverlayState::SetPixelReader(std::function<OverlayColour(int x, int y)> read) { read_pixel_ = std::move(read); }

int OverlayState::Outlined() const {
  if (!Idle() || hover_ < 0 || hover_ >= static_cast<int>(windows_.size())) return -1;
  int i = hover_;
  for (int step = 0; step < steps_out_ && windows_[static_cast<size_t>(i)].parent >= 0; ++step)
    i = windows_[static_cast<size_t>(i)].parent;
  return i;
}

std::optional<OverlayRect> OverlayState::outline() const {
  const int i = Outlined();
  if (i < 0) return std::nullopt;
  return windows_[static_cast<size_t>(i)].rect;
}

OverlayColour OverlayState::PointerColour() const {
  return read_pixel_ && pointer_known_ ? read_pixel_(pointer_.x, pointer_.y) : OverlayColour{};
}

// The pointer is at (x, y) now: the magnifier follows it, and before the
// first press the outline the window under it.
void OverlayState::Point(int x, int y, OverlayRequests* out) {
  const bool moved = !pointer_known_ || pointer_.x != x || pointer_.y != y;
  pointer_ = {x, y};
  pointer_known_ = true;
  if (moved) note_.clear();
  const int hover = WindowAt(windows_, x, y);
  if (hover != hover_) {
    hover_ = hover;
    steps_out_ = 0;
  }
  out->repaint = true;
}

// The model's half of RedrawOverlay: the handles HitTest uses are those of
// the last redraw.
void OverlayState::Redraw(OverlayRequests* out) {
  handles_ = HandleRects(OrderedRect(sel_rect_));
  out->redraw = true;
}

void OverlayState::HitTest(int x, int y, OverlayRequests* out) {
  if (adjusting_) return;  // the zone stays fixed until the release
  const int zone = HitZoneAt(sel_rect_, handles_, x, y);
  if (pressed_) {
    hit_zone_ = zone;
    adjusting_ = true;
    return;
  }
  const OverlayCursor cursor = CursorForZone(zone);
  if (cursor == cursor_) return;
  cursor_ = cursor;
  out->cursor = cursor;
}

void OverlayState::Move(int x, int y, OverlayRequests* out) {
  if (has_selection_) {
    HitTest(x, y, out);
    if (!adjusting_ || !pressed_ || hit_zone_ < kZoneTopLeft || hit_zone_ > kZoneInside) return;
    if (hit_zone_ == kZoneInside) {
      const OverlayRect r = sel_rect_;
      const int left = Coord(static_cast<long long>(move_anchor_.x) + x - press_point_.x);
      const int top = Coord(static_cast<long long>(move_anchor_.y) + y - press_point_.y);
      sel_rect_ = {left, top, Coord(static_cast<long long>(left) + r.x2 - r.x1),
                   Coord(static_cast<long long>(top) + r.y2 - r.y1)};
    } else {
      const ZoneGrip& grip = kZoneGrips[hit_zone_ - 1];
      if (grip.x) sel_rect_.*grip.x = x;
      if (grip.y) sel_rect_.*grip.y = y;
    }
    Redraw(out);
  } else if (pressed_) {
    sel_rect_.x2 = x;
    sel_rect_.y2 = y;
    Redraw(out);
  }
}

void OverlayState::ClearOrClose(OverlayRequests* out) {
  out->release_mouse = true;
  if (has_selection_ || pressed_) {
    if (pressed_) drag_cancelled_ = true;
    has_selection_ = true;  // keeps the overlay open below
  }
  pressed_ = false;
  adjusting_ = false;
  hit_zone_ = kZoneNone;
  sel_rect_ = {-1, -1, -1, -1};
  out->show_screen_copy = true;
  cursor_ = OverlayCursor::kOverlay;
  out->cursor = cursor_;
  if (!has_selection_) out->close = true;
  has_selection_ = false;
}

void OverlayState::CopyAndClose(int x, int y, OverlayRequests* out) {
  if (!has_selection_ || !Inside(sel_rect_, x, y)) return;
  // Ordered first: Enter during an adjusting drag can find the corners
  // crossed. Clipped to the virtual screen: a selection moved wholly off it
  // leaves nothing.
  OverlayRect& r = sel_rect_;
  r = OrderedRect(r);
  r.x1 = std::max(r.x1, bounds_.x1);
  r.y1 = std::max(r.y1, bounds_.y1);
  r.x2 = std::min(r.x2, bounds_.x2);
  r.y2 = std::min(r.y2, bounds_.y2);
  if (r.Width() > 0 && r.Height() > 0) out->copy = r;
  ClearOrClose(out);
  out->close = true;
}

// Esc, and Delete with a selection.
void OverlayState::Cancel(OverlayRequests* out) {
  if (!has_selection_ && !pressed_) {
    out->close = true;
    return;
  }
  if (pressed_) drag_cancelled_ = true;
  has_selection_ = true;
  ClearOrClose(out);
}

OverlayRequests OverlayState::LeftPressed(int x, int y) {
  x = Coord(x);
  y = Coord(y);
  OverlayRequests out;
  Point(x, y, &out);
  press_outline_ = outline();
  press_travel_ = 0;
  if (!has_selection_ && !pressed_) {
    out.capture_mouse = true;
    sel_rect_.x1 = x;
    sel_rect_.y1 = y;
  } else if (cursor_ == OverlayCursor::kOverlay) {
    // Outside the selection and its handles: a new rectangle needs the old
    // one cleared first.
    pressed_ = false;
    return out;
  }
  pressed_ = true;
  move_anchor_ = {sel_rect_.x1, sel_rect_.y1};
  press_point_ = {x, y};
  Move(x, y, &out);
  return out;
}

OverlayRequests OverlayState::MouseMoved(int x, int y) {
  OverlayRequests out;
  if (pressed_) {
    const long long dx = static_cast<long long>(Coord(x)) - press_point_.x;
    const long long dy = static_cast<long long>(Coord(y)) - press_point_.y;
    press_travel_ = std::max({press_travel_, dx < 0 ? -dx : dx, dy < 0 ? -dy : dy});
  }
  Point(Coord(x), Coord(y), &out);
  Move(Coord(x), Coord(y), &out);
  return out;
}

OverlayRequests OverlayState::LeftReleased(int x, int y) {
  x = Coord(x);
  y = Coord(y);
  OverlayRequests out;
  out.release_mouse = true;
  pressed_ = false;
  adjusting_ = false;
  const long long dx = static_cast<long long>(x) - press_point_.x, dy = static_cast<long long>(y) - press_point_.y;
  const long long travel = std::max({press_travel_, dx < 0 ? -dx : dx, dy < 0 ? -dy : dy});
  if (press_outline_ && !has_selection_ && travel <= kClickTravel) {
    // A click, the hand's wobble allowed, takes the window outlined.
    sel_rect_ = *press_outline_;
    has_selection_ = true;
    Redraw(&out);
  } else if (x != sel_rect_.x1 || y != sel_rect_.y1) {
    has_selection_ = true;
    Redraw(&out);
  }
  press_outline_.reset();
  if (drag_cancelled_) {
    has_selection_ = false;
    pressed_ = false;
    adjusting_ = false;
    drag_cancelled_ = false;
  }
  sel_rect_ = OrderedRect(sel_rect_);
  Move(x, y, &out);
  return out;
}

OverlayRequests OverlayState::RightReleased() {
  OverlayRequests out;
  ClearOrClose(&out);
  return out;
}

OverlayRequests OverlayState::DoubleClicked(int x, int y) {
  OverlayRequests out;
  CopyAndClose(Coord(x), Coord(y), &out);
  return out;
}

OverlayRequests OverlayState::KeyPressed(int key, bool modifier, int cursor_x, int cursor_y) {
  return KeyPressed(key, Modifiers{false, modifier, false}, cursor_x, cursor_y);
}

OverlayRequests OverlayState::KeyPressed(int key, Modifiers modifiers, int cursor_x, int cursor_y) {
  OverlayRequests out;
  const bool modifier = modifiers.shift || modifiers.ctrl || modifiers.alt;
  if (key == kEsc && !modifier) {
    Cancel(&out);
    return out;
  }
  cursor_x = Coord(cursor_x);
  cursor_y = Coord(cursor_y);
  // The colour and the pointer's steps start where the magnifier shows the
  // pointer: the last move the overlay was told of.
  const OverlayPoint at = pointer_known_ ? pointer_ : OverlayPoint{cursor_x, cursor_y};
  if (key == kControl) {
    // Out to the parent, and from the top-level window back in.
    const int i = Outlined();
    if (i < 0) return out;
    steps_out_ = windows_[static_cast<size_t>(i)].parent >= 0 ? steps_out_ + 1 : 0;
    out.repaint = true;
    return out;
  }
  if (key == kKeyC && !modifiers.ctrl && !modifiers.alt && read_pixel_) {
    Point(at.x, at.y, &out);
    const OverlayColour c = read_pixel_(at.x, at.y);
    out.clipboard_text = modifiers.shift ? ColourTriple(c) : ColourHex(c);
    colour_copied_ = true;
    note_ = "已复制 " + *out.clipboard_text;
    return out;
  }
  if (Idle()) {
    // Before a selection the arrows move the pointer a pixel: onto the
    // monitor there, or back onto the nearest where there is none.
    for (const ArrowKey& arrow : kArrowKeys) {
      if (arrow.key != key) continue;
      const int x = at.x + arrow.dx, y = at.y + arrow.dy;
      const OverlayPoint to = ClampInto(desktop_.MonitorAt(x, y), x, y);
      out.move_pointer = to;
      Point(to.x, to.y, &out);
    }
  }
  if (!has_selection_) return out;
  if (key == kDelete) {
    Cancel(&out);
  } else if (key == kEnter) {
    CopyAndClose(sel_rect_.x1, sel_rect_.y1, &out);
  } else {
    for (const ArrowKey& arrow : kArrowKeys) {
      if (arrow.key != key) continue;
      OverlayRect& r = sel_rect_;
      r = {Coord(r.x1 + arrow.dx), Coord(r.y1 + arrow.dy), Coord(r.x2 + arrow.dx), Coord(r.y2 + arrow.dy)};
      Redraw(&out);
      HitTest(Coord(cursor_x), Coord(cursor_y), &out);
    }
  }
  return out;
}

OverlayRequests OverlayState::WheelTurned(int delta) {
  OverlayRequests out;
  const int i = Outlined();
  if (i < 0) return out;
  if (delta > 0 && windows_[static_cast<size_t>(i)].parent >= 0) {
    ++steps_out_;
    out.repaint = true;
  } else if (delta < 0 && steps_out_ > 0) {
    --steps_out_;
    out.repaint = true;
  }
  return out;
}

OverlayRequests OverlayState::CloseRequested() {
  OverlayRequests out;
  if (has_selection_) {
    ClearOrClose(&out);
    out.refuse_close = true;
  } else {
    out.close = true;
  }
  return out;
}

}  // namespace tools
