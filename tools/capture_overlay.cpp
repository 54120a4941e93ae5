#include "tools/capture_overlay.h"

#include <windowsx.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "ui/clipboard.h"
#include "ui/dpi.h"
#include "ui/fault.h"
#include "ui/handle.h"
#include "ui/monitors.h"
#include "ui/system_functions.h"
#include "ui/text.h"

namespace tools {

namespace {

const COLORREF kSelectionColour = RGB(0, 96, 192);
const COLORREF kPanelFrameColour = RGB(192, 192, 192);
const COLORREF kInfoTextColour = RGB(0, 224, 128);
constexpr int kInfoLineHeight = 12;

HCURSOR ArrowCursor() {
  static HCURSOR cursor = LoadCursorW(GetModuleHandleW(nullptr), L"OVERLAY");
  return cursor ? cursor : LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
}

HCURSOR CursorOf(OverlayCursor c) {
  const LPCWSTR kStandard[] = {nullptr, IDC_SIZENWSE, IDC_SIZENS, IDC_SIZENESW, IDC_SIZEWE, IDC_SIZEALL};
  const int i = static_cast<int>(c);
  return i == 0 ? ArrowCursor() : LoadCursorW(nullptr, kStandard[i]);
}

RECT Rect(const OverlayRect& r) { return {r.x1, r.y1, r.x2, r.y2}; }

// An attribute of the desktop composition's: Windows 7 without it, and
// Wine, may lack what is asked.
bool WindowAttribute(HWND hwnd, DWORD attribute, void* value, DWORD size) {
  const auto get = ui::system::DwmGetWindowAttribute.get();
  return get && SUCCEEDED(get(hwnd, attribute, value, size));
}

// Windows that show nothing though visible: those Windows 8 and later keep
// cloaked (suspended store programs, other desktops' windows).
bool Cloaked(HWND hwnd) {
  DWORD cloaked = 0;
  return WindowAttribute(hwnd, 14 /* DWMWA_CLOAKED */, &cloaked, sizeof(cloaked)) && cloaked;
}

// What shows of a window: for a top-level window on Windows 10 and later
// its frame without the invisible borders it is resized by, which
// GetWindowRect counts and which show what lies behind.
bool ShownRect(HWND hwnd, bool top_level, RECT* r) {
  if (top_level && WindowAttribute(hwnd, 9 /* DWMWA_EXTENDED_FRAME_BOUNDS */, r, sizeof(*r)) && r->right > r->left &&
      r->bottom > r->top)
    return true;
  return GetWindowRect(hwnd, r) != FALSE;
}

// The windows on the screen now, as OverlayWindow lists them: visible ones,
// front to back, each followed by its children, each rectangle cut to the
// part its parents' client areas and the virtual screen leave of it. No
// message is sent to any of them. At most a few thousand: a screen holds
// fewer.
class ScreenWindows {
 public:
  explicit ScreenWindows(const RECT& screen) : screen_(screen) {}
  std::vector<OverlayWindow> List() {
    for (HWND w = GetTopWindow(nullptr); w && windows_.size() < kMost; w = GetWindow(w, GW_HWNDNEXT))
      if (!IsIconic(w) && !Cloaked(w)) Add(w, -1, screen_);
    return std::move(windows_);
  }

 private:
  static constexpr size_t kMost = 5000;
  void Add(HWND hwnd, int parent, const RECT& room) {
    RECT r{}, shown{};
    if (!IsWindowVisible(hwnd) || !ShownRect(hwnd, parent < 0, &r) || !IntersectRect(&shown, &r, &room)) return;
    const int index = static_cast<int>(windows_.size());
    windows_.push_back({{shown.left, shown.top, shown.right - 1, shown.bottom - 1}, parent});
    RECT client{};
    GetClientRect(hwnd, &client);
    MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
    RECT inner{};
    if (!IntersectRect(&inner, &client, &shown)) return;
    for (HWND c = GetWindow(hwnd, GW_CHILD); c && windows_.size() < kMost; c = GetWindow(c, GW_HWNDNEXT))
      Add(c, index, inner);
  }
  RECT screen_;
  std::vector<OverlayWindow> windows_;
};

// The panels' font: the system's dialog font at its 96-DPI size, to which
// the panels' line pitch and frames are made. The stock font grows with the
// system's DPI, and its lines would run into each other.
HFONT PanelFont() {
  static const HFONT font = [] {
    LOGFONTW face{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(face), &face);
    face.lfHeight = ui::Rescale(face.lfHeight, ui::SystemDpi(), ui::kDesignDpi);
    face.lfWidth = 0;
    return CreateFontIndirectW(&face);
  }();
  return font;
}

// The overlay's window and what it draws with. The window covers the
// virtual screen, every monitor: its client point (0, 0) is the screen's
// (left, top), negative where a monitor lies left of or above the primary
// one. The model works in screen coordinates; so do the frozen picture and
// the buffer, whose viewport origin is put at the virtual screen's corner,
// and the mouse messages' client points are turned into screen points as
// they come.
class Overlay {
 public:
  Overlay(OverlayState* state, const RECT& screen, HWND owner, std::function<void()> on_closed)
      : state_(state),
        screen_(screen),
        width_(screen.right - screen.left),
        height_(screen.bottom - screen.top),
        owner_(owner),
        on_closed_(std::move(on_closed)) {}

  // ScreenCopy: the whole virtual screen as it is now, and a buffer of its
  // size that every redraw is composed in before one copy to the window.
  bool Freeze() {
    ui::WindowDC screen(nullptr);
    screen_copy_.reset(CreateCompatibleBitmap(screen.get(), width_, height_));
    buffer_.reset(CreateCompatibleBitmap(screen.get(), width_, height_));
    if (!screen_copy_ || !buffer_) return false;
    copy_dc_.reset(CreateCompatibleDC(screen.get()));
    buffer_dc_.reset(CreateCompatibleDC(screen.get()));
    copy_old_ = SelectObject(copy_dc_.get(), screen_copy_.get());
    buffer_old_ = SelectObject(buffer_dc_.get(), buffer_.get());
    SetViewportOrgEx(copy_dc_.get(), -screen_.left, -screen_.top, nullptr);
    SetViewportOrgEx(buffer_dc_.get(), -screen_.left, -screen_.top, nullptr);
    if (!BitBlt(copy_dc_.get(), screen_.left, screen_.top, width_, height_, screen.get(), screen_.left, screen_.top,
                SRCCOPY))
      return false;
    // The windows as they stand now, before the overlay covers them.
    state_->SetWindows(ScreenWindows(screen_).List());
    state_->SetPixelReader([dc = copy_dc_.get()](int x, int y) {
      const COLORREF c = GetPixel(dc, x, y);
      return c == CLR_INVALID ? OverlayColour{} : OverlayColour{GetRValue(c), GetGValue(c), GetBValue(c)};
    });
    POINT cursor{};
    if (GetCursorPos(&cursor)) state_->MouseMoved(cursor.x, cursor.y);
    return true;
  }
  ~Overlay() {
    // The frozen picture goes with the overlay; the state stays.
    state_->SetPixelReader(nullptr);
    if (copy_dc_) SelectObject(copy_dc_.get(), copy_old_);
    if (buffer_dc_) SelectObject(buffer_dc_.get(), buffer_old_);
  }

  void Redraw(HDC target) {
    const HDC dc = buffer_dc_.get();
    BitBlt(dc, screen_.left, screen_.top, width_, height_, copy_dc_.get(), screen_.left, screen_.top, SRCCOPY);
    const OverlayRect sel = OrderedRect(state_->sel_rect());
    const ui::Brush frame(CreateSolidBrush(kSelectionColour));
    RECT outline{sel.x1, sel.y1, sel.x2 + 1, sel.y2 + 1};
    FrameRect(dc, &outline, frame.get());
    for (const OverlayRect& h : HandleRects(sel)) {
      RECT square{h.x1, h.y1, h.x2 + 1, h.y2 + 1};
      FillRect(dc, &square, frame.get());
    }
    if (const auto outline = state_->outline()) {
      // Two pixels wide, inside the window's rectangle.
      for (int inset = 0; inset < 2; ++inset) {
        RECT r{outline->x1 + inset, outline->y1 + inset, outline->x2 + 1 - inset, outline->y2 + 1 - inset};
        FrameRect(dc, &r, frame.get());
      }
    }
    POINT cursor{};
    GetCursorPos(&cursor);
    std::optional<OverlayRect> panel;
    if (state_->pressed() && WindowFromPoint(cursor) == hwnd_) {
      DrawInfoPanel(dc, sel, cursor);
      panel = InfoPanelFrame(InfoPanelPlace(cursor.x, cursor.y, state_->desktop().MonitorAt(cursor.x, cursor.y)));
    }
    if (state_->pointer_known()) DrawMagnifier(dc, panel);
    BitBlt(target, 0, 0, width_, height_, dc, screen_.left, screen_.top, SRCCOPY);
  }

  void ShowScreenCopy(HDC target) {
    BitBlt(target, 0, 0, width_, height_, copy_dc_.get(), screen_.left, screen_.top, SRCCOPY);
  }

  // A part of ScreenCopy on the clipboard as a bitmap (CF_BITMAP).
  void Copy(const OverlayRect& r) {
    ui::WindowDC screen(nullptr);
    const int w = r.x2 - r.x1 + 1, h = r.y2 - r.y1 + 1;
    ui::Bitmap bitmap(CreateCompatibleBitmap(screen.get(), w, h));
    if (!bitmap) return;
    {
      ui::MemoryDC part(screen.get());
      part.Select(bitmap.get());
      BitBlt(part.get(), 0, 0, w, h, copy_dc_.get(), r.x1, r.y1, SRCCOPY);
    }
    if (!OpenClipboard(hwnd_)) return;
    EmptyClipboard();
    // The clipboard owns the bitmap once it takes it.
    if (SetClipboardData(CF_BITMAP, bitmap.get())) bitmap.release();
    CloseClipboard();
  }

  void Carry(const OverlayRequests& r) {
    if (r.release_mouse) ReleaseCapture();
    if (r.capture_mouse) SetCapture(hwnd_);
    if (r.copy) Copy(*r.copy);
    if (r.redraw) {
      ui::WindowDC dc(hwnd_);
      Redraw(dc.get());
    }
    if (r.show_screen_copy) {
      ui::WindowDC dc(hwnd_);
      ShowScreenCopy(dc.get());
    }
    if (r.cursor) SetCursor(CursorOf(*r.cursor));
    if (r.clipboard_text) ui::SetClipboardText(hwnd_, *r.clipboard_text);
    if (r.move_pointer) SetCursorPos(r.move_pointer->x, r.move_pointer->y);
    if ((r.repaint || r.clipboard_text) && !r.redraw && !r.show_screen_copy && !r.close) {
      ui::WindowDC dc(hwnd_);
      Redraw(dc.get());
    }
    if (r.close) Close();
  }

  // Closed by the user: the owner gets back what it gave up, then hears of
  // it. The window goes first, and with it this object.
  void Close() {
    const HWND owner = owner_;
    const bool reenable = owner_disabled_;
    std::function<void()> closed = std::move(on_closed_);
    DestroyWindow(hwnd_);
    if (reenable) EnableWindow(owner, TRUE);
    if (owner) SetForegroundWindow(owner);
    if (closed) closed();
  }

  void DisableOwner() {
    owner_disabled_ = owner_ && IsWindowEnabled(owner_);
    if (owner_disabled_) EnableWindow(owner_, FALSE);
  }

  LRESULT Handle(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // The mouse messages' point in the client area, as a screen point.
    const int x = GET_X_LPARAM(lp) + screen_.left, y = GET_Y_LPARAM(lp) + screen_.top;
    switch (msg) {
      case WM_LBUTTONDOWN:
        Carry(state_->LeftPressed(x, y));
        return 0;
      case WM_MOUSEMOVE:
        Carry(state_->MouseMoved(x, y));
        return 0;
      case WM_LBUTTONUP:
        Carry(state_->LeftReleased(x, y));
        return 0;
      case WM_RBUTTONUP:
        Carry(state_->RightReleased());
        return 0;
      case WM_LBUTTONDBLCLK:
        Carry(state_->DoubleClicked(x, y));
        return 0;
      case WM_KEYDOWN: {
        // Ctrl held down steps out once, not at each repeat.
        if (wp == VK_CONTROL && (lp & (1 << 30))) return 0;
        OverlayState::Modifiers modifiers;
        modifiers.shift = GetKeyState(VK_SHIFT) < 0;
        modifiers.ctrl = GetKeyState(VK_CONTROL) < 0;
        modifiers.alt = GetKeyState(VK_MENU) < 0;
        POINT cursor{};
        GetCursorPos(&cursor);
        Carry(state_->KeyPressed(static_cast<int>(wp), modifiers, cursor.x, cursor.y));
        return 0;
      }
      case WM_MOUSEWHEEL:
        Carry(state_->WheelTurned(GET_WHEEL_DELTA_WPARAM(wp)));
        return 0;
      case WM_CLOSE: {
        const OverlayRequests r = state_->CloseRequested();
        Carry(r);
        return 0;
      }
      case WM_SETCURSOR:
        if (LOWORD(lp) == HTCLIENT) {
          SetCursor(CursorOf(state_->cursor()));
          return TRUE;
        }
        break;
      case WM_ERASEBKGND:
        return 1;
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd_, &ps);
        Redraw(dc);
        EndPaint(hwnd_, &ps);
        return 0;
      }
      case WM_NCDESTROY:
        // Closed by the user, or gone with its owner (then nobody is told).
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        delete this;
        return DefWindowProcW(hwnd, msg, wp, lp);
      default:
        break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
  }

  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return ui::Guarded("the capture overlay", [&] {
      if (msg == WM_NCCREATE) {
        auto* self = static_cast<Overlay*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        self->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
      }
      auto* self = reinterpret_cast<Overlay*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
      return self ? self->Handle(hwnd, msg, wp, lp) : DefWindowProcW(hwnd, msg, wp, lp);
    });
  }


 private:
  void DrawInfoPanel(HDC dc, const OverlayRect& sel, POINT cursor) {
    const OverlayPoint at = InfoPanelPlace(cursor.x, cursor.y, state_->desktop().MonitorAt(cursor.x, cursor.y));
    HGDIOBJ old_font = SelectObject(dc, PanelFont());
    SetTextColor(dc, kInfoTextColour);
    const auto lines = InfoPanelLines(sel, cursor.x, cursor.y);
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::wstring w = ui::Wide(lines[i]);
      TextOutW(dc, at.x, at.y + static_cast<int>(i) * kInfoLineHeight, w.c_str(), static_cast<int>(w.size()));
    }
    SelectObject(dc, old_font);
    const ui::Brush frame(CreateSolidBrush(kPanelFrameColour));
    RECT r = Rect(InfoPanelFrame(at));
    FrameRect(dc, &r, frame.get());
  }

  // The pixels around the pointer enlarged, the centre one framed, and
  // below them the point, the colour and the note; clear of the info panel.
  void DrawMagnifier(HDC dc, const std::optional<OverlayRect>& panel) {
    const OverlayPoint p = state_->pointer();
    const OverlayRect box = MagnifierRect(p.x, p.y, state_->desktop().MonitorAt(p.x, p.y), panel);
    RECT whole{box.x1, box.y1, box.x2 + 1, box.y2 + 1};
    FillRect(dc, &whole, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    constexpr int kSide = kMagnifierCells * kMagnifierZoom, kHalf = kMagnifierCells / 2;
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, box.x1 + 1, box.y1 + 1, kSide, kSide, copy_dc_.get(), p.x - kHalf, p.y - kHalf, kMagnifierCells,
               kMagnifierCells, SRCCOPY);
    const int cx = box.x1 + 1 + kHalf * kMagnifierZoom, cy = box.y1 + 1 + kHalf * kMagnifierZoom;
    RECT outer{cx - 1, cy - 1, cx + kMagnifierZoom + 1, cy + kMagnifierZoom + 1};
    RECT inner{cx, cy, cx + kMagnifierZoom, cy + kMagnifierZoom};
    FrameRect(dc, &outer, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    FrameRect(dc, &inner, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const ui::Brush frame(CreateSolidBrush(kPanelFrameColour));
    FrameRect(dc, &whole, frame.get());

    std::optional<OverlayRect> drawn;
    if (state_->pressed()) drawn = state_->sel_rect();
    const auto lines = MagnifierLines(p.x, p.y, drawn, state_->PointerColour(), state_->note());
    HGDIOBJ old_font = SelectObject(dc, PanelFont());
    SetTextColor(dc, kInfoTextColour);
    SetBkMode(dc, TRANSPARENT);
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::wstring w = ui::Wide(lines[i]);
      TextOutW(dc, box.x1 + 4, box.y1 + kSide + 4 + static_cast<int>(i) * kMagnifierLineHeight, w.c_str(),
               static_cast<int>(w.size()));
    }
    SetBkMode(dc, OPAQUE);
    SelectObject(dc, old_font);
  }

  OverlayState* state_;
  RECT screen_;  // the virtual screen
  int width_, height_;
  HWND hwnd_ = nullptr;
  HWND owner_;
  bool owner_disabled_ = false;
  std::function<void()> on_closed_;
  ui::Bitmap screen_copy_, buffer_;
  ui::DeviceContext copy_dc_, buffer_dc_;
  HGDIOBJ copy_old_ = nullptr, buffer_old_ = nullptr;
};

void RegisterOverlayClass() {
  static bool registered = false;
  if (registered) return;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = Overlay::Proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kOverlayClass;
  registered = RegisterClassExW(&wc) != 0;
}

// The desktop's monitors as the model takes them.
OverlayDesktop Desktop() {
  OverlayDesktop desktop;
  for (const RECT& m : ui::MonitorRects()) desktop.monitors.push_back({m.left, m.top, m.right - 1, m.bottom - 1});
  return desktop;
}

}  // namespace

void OpenCaptureOverlay(HWND owner, OverlayState* state, std::function<void()> on_closed) {
  RegisterOverlayClass();
  const RECT screen = ui::VirtualScreen();
  state->Reopen(Desktop());
  auto overlay = std::make_unique<Overlay>(state, screen, owner, std::move(on_closed));
  if (!overlay->Freeze()) return;
  HWND hwnd = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kOverlayClass, L"", WS_POPUP, screen.left, screen.top,
                              screen.right - screen.left, screen.bottom - screen.top, owner, nullptr,
                              GetModuleHandleW(nullptr), overlay.get());
  if (!hwnd) return;
  Overlay* open = overlay.release();  // the window's now: deleted when it goes
  SetCursor(ArrowCursor());
  open->DisableOwner();
  ShowWindow(hwnd, SW_SHOW);
  SetForegroundWindow(hwnd);
  SetFocus(hwnd);
}

}  // namespace tools
