#include "ui/form.h"

#include <commctrl.h>
#include <commdlg.h>
#include <windowsx.h>

#include <algorithm>
#include <string>

#include "ui/control_kinds.h"
#include "ui/dpi.h"
#include "ui/fault.h"
#include "ui/monitors.h"
#include "ui/paint.h"
#include "ui/web_browser.h"

namespace ui {

namespace {

// Messages a form posts to itself, taken from the WM_APP range so that they can't clash with those
// of the system.
const UINT kFirstActivated = WM_APP + 1;
const UINT kRunSlice = WM_APP + 2;
// The timer of the slices that wait for input and painting; an id the
// forms' own timers do not use.
const UINT_PTR kSliceTimer = 0x4B53;
// A slice works this long before the window takes its messages again.
const DWORD kSliceMs = 12;

// Marked noreturn so that operator[] needs no return value after calling it; EndWithFault ends the
// process.
[[noreturn]] void MissingControl(std::string_view form, std::string_view name) {
  EndWithFault("no control named \"" + std::string(name) + "\" in the form \"" + std::string(form) + "\"");
}

}  // namespace

Form::Form(const FormDef& def, const ControlDef* controls, size_t count, HWND parent)
    : Control(Kind::Form), back_colour(def.background), keys_(def.keys) {
  DWORD style = WS_CLIPCHILDREN;
  DWORD ex_style = WS_EX_CONTROLPARENT;
  if (parent) {
    style |= WS_CHILD;
  } else if (def.borderless) {
    style |= WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX;
    ex_style |= WS_EX_APPWINDOW;
  } else {
    style |= WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    if (def.resizable) style |= WS_THICKFRAME | WS_MAXIMIZEBOX;
  }
  const wchar_t* window_class = kFormClass;
  if (def.window_class) {
    RegisterWindowClass(def.window_class, CS_DBLCLKS);
    window_class = def.window_class;
  }
  // Made at the size for the DPI it will most likely show in, then sized
  // again for the monitor it came up on.
  const int expected_dpi = parent ? WindowDpi(parent) : SystemDpi();
  HWND hwnd = CreateWindowExW(ex_style, window_class, Wide(def.caption ? def.caption : "").c_str(), style, CW_USEDEFAULT,
                              CW_USEDEFAULT, ui::Scale(def.width, expected_dpi), ui::Scale(def.height, expected_dpi),
                              parent, nullptr, GetModuleHandleW(nullptr), nullptr);
  // Without its window the form has nothing to put its controls on; the
  // first control asked for would report a missing name and hide the cause.
  if (!hwnd) {
    EndWithFault(std::string("the window \"") + (def.name ? def.name : "") + "\" could not be created (error " +
                 std::to_string(GetLastError()) + ")");
  }
  Attach(hwnd, def.name ? def.name : "");
  dpi_ = WindowDpi(hwnd);
  int width = ui::Scale(def.width, dpi_), height = ui::Scale(def.height, dpi_);
  if (!parent && def.resizable) {
    // A window the user can size again starts no larger than its monitor's
    // work area (a small screen at a large scale).
    const RECT work = WorkArea(hwnd);
    width = std::min<int>(width, work.right - work.left);
    height = std::min<int>(height, work.bottom - work.top);
  }
  if (dpi_ != expected_dpi || width != ui::Scale(def.width, expected_dpi) || height != ui::Scale(def.height, expected_dpi))
    SetWindowPos(hwnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  background_ = std::make_unique<Background>(hwnd);
  for (size_t i = 0; i < count; ++i) Add(controls[i]);
}

Control* Form::Add(const ControlDef& def) {
  CheckFlags(def.kind, def.flags, def.name ? def.name : "", name_);
  HWND parent = hwnd_;
  const int dpi = this->dpi();
  // Edges are scaled, not sizes: controls that meet or end with their
  // parent's edge at 96 DPI still do at any other.
  int x = ui::Scale(def.x, dpi), y = ui::Scale(def.y, dpi);
  const int w = ui::Scale(def.x + def.w, dpi) - x, h = ui::Scale(def.y + def.h, dpi) - y;
  TabControl* tab = nullptr;
  if (def.parent && *def.parent) {
    // A parent is declared before its children; a missing one is a fault
    // of the table, reported like any missing name.
    Control* container = &(*this)[def.parent];
    parent = container->hwnd();
    if (container->kind() == Kind::TabControl) {
      tab = static_cast<TabControl*>(container);
      POINT origin = tab->page_origin();
      x += origin.x;
      y += origin.y;
    }
  }
  Control* control = CreateControl(def.kind, def.name, parent, x, y, w, h, def.text ? def.text : "", def.flags);
  if (!control) return nullptr;
  // A combo box's window holds its drop-down list's room below the field.
  control->designed_ = {def.x, def.y, def.w, def.h + (def.kind == Kind::ComboBox ? kComboListRoom : 0), kDesignDpi,
                        tab != nullptr};
  if (tab) tab->AddToPage(def.page, control);
  // Stacking: the other controls above every label of their parent, in the
  // order they were made (which is also the tab order); labels beneath, a
  // later label above an earlier one. So a box placed on a label's blank
  // stretch shows, as on the form's drawing.
  HWND& last_control = last_control_[parent];
  SetWindowPos(control->hwnd(), last_control ? last_control : HWND_TOP, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (def.kind != Kind::Label) last_control = control->hwnd();
  if (def.flags & kHidden) control->wanted_visible_ = false;
  if (def.flags & kDefault) default_button_ = control;
  by_name_.emplace(def.name, control);
  return control;
}

// The lookup for names that may be absent: it returns null, where operator[] ends the program.
Control* Form::find(std::string_view name) const {
  auto it = by_name_.find(name);
  return it == by_name_.end() ? nullptr : it->second;
}

Control& Form::operator[](std::string_view name) const {
  if (Control* control = find(name)) return *control;
  MissingControl(name_, name);
}

void Form::EndWithKindFault(std::string_view name) const {
  EndWithFault("the control \"" + std::string(name) + "\" in the form \"" + name_ + "\" is of another kind");
}

void Form::ShowCentred() {
  const RECT work = WorkArea(hwnd_);
  int w = width(), h = height();
  // Moved and shown in one call: each call on a top-level window is a
  // round trip to the display.
  SetWindowPos(hwnd_, nullptr, work.left + (work.right - work.left - w) / 2, work.top + (work.bottom - work.top - h) / 2, 0,
               0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
}

// Turns a top-level form into a child of another window, keeping its own size. The style is
// changed before SetParent, which doesn't switch WS_POPUP and WS_CHILD itself.
void Form::EmbedIn(HWND parent) {
  auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE));
  style = (style & ~static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX)) | WS_CHILD;
  SetWindowLongPtrW(hwnd_, GWL_STYLE, static_cast<LONG_PTR>(style));
  auto ex_style = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE));
  SetWindowLongPtrW(hwnd_, GWL_EXSTYLE, static_cast<LONG_PTR>(ex_style & ~static_cast<DWORD>(WS_EX_APPWINDOW)));
  SetParent(hwnd_, parent);
  // Windows keeps the old frame measurements after a style change until SWP_FRAMECHANGED makes it
  // work them out again.
  SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  // Built on one monitor, shown in a window on another of another scale.
  const int dpi = WindowDpi(parent);
  if (dpi != dpi_) {
    // Scales the controls inside the form; the size of the form's own window isn't touched here.
    RescaleControls(dpi_, dpi);
    dpi_ = dpi;
  }
}

// Posted, not sent, so the handler that calls this finishes before on_close runs and the window
// may go away.
void Form::Close() { PostMessageW(hwnd_, WM_CLOSE, 0, 0); }

namespace {

struct Descendants {
  std::vector<HWND> all;
};

BOOL CALLBACK CollectDescendant(HWND hwnd, LPARAM lp) {
  return Guarded("listing a form's windows", [&] {
    reinterpret_cast<Descendants*>(lp)->all.push_back(hwnd);
    return TRUE;
  });
}

}  // namespace

void Form::ChangeDpi(int dpi, const RECT& suggested) {
  // dpi_ must still hold the old value here, as it's the scale the controls are converted from.
  if (dpi != dpi_) RescaleControls(dpi_, dpi);
  dpi_ = dpi;
  // Windows suggests a rectangle that suits the new monitor. Taking it as it is keeps the window
  // under the pointer during a drag and avoids a jump back to the first DPI.
  SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(hwnd_, nullptr, TRUE);
}

void Form::RescaleControls(int from, int to) {
  // Every control of the program's own, at its designed place and size in
  // the new DPI (never from the pixels it has now: moves back and forth
  // would drift by a rounding each), in the new DPI's font; the parts of
  // common controls (a combo box's edit, a list view's header) follow
  // their control. Parents come before their children, so a tab control
  // has its new font, and its pages their new corner, before its pages'
  // controls are placed.
  Descendants children;
  EnumChildWindows(hwnd_, CollectDescendant, reinterpret_cast<LPARAM>(&children));
  const auto old_font = reinterpret_cast<LRESULT>(DefaultFont(from));
  for (HWND child : children.all) {
    Control* control = FromHandle(child);
    if (!control) continue;
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    const Designed& d = control->designed_;
    // Edges are scaled, not sizes, as Add does.
    int x = 0, y = 0, w = 0, h = 0;
    if (d.dpi) {
      x = Rescale(d.x, d.dpi, to);
      y = Rescale(d.y, d.dpi, to);
      w = Rescale(d.x + d.w, d.dpi, to) - x;
      h = Rescale(d.y + d.h, d.dpi, to) - y;
      const Control* parent = d.on_tab_page ? FromHandle(GetParent(child)) : nullptr;
      if (parent && parent->kind() == Kind::TabControl) {
        const POINT origin = static_cast<const TabControl*>(parent)->page_origin();
        x += origin.x;
        y += origin.y;
      }
    } else {
      x = Rescale(r.left, from, to);
      y = Rescale(r.top, from, to);
      w = Rescale(r.right, from, to) - x;
      h = Rescale(r.bottom, from, to) - y;
    }
    // A picture of the screen keeps its pixels, and its size with them.
    if (auto* box = dynamic_cast<PictureBox*>(control); box && box->actual_pixels) {
      w = r.right - r.left;
      h = r.bottom - r.top;
    }
    // The font first: a tab control's page corner follows its font.
    if (SendMessageW(child, WM_GETFONT, 0, 0) == old_font)
      SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(DefaultFont(to)), TRUE);
    SetWindowPos(child, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    if (control->kind() == Kind::ListView) {
      HWND header = ListView_GetHeader(child);
      for (int i = 0, n = header ? Header_GetItemCount(header) : 0; i < n; ++i)
        ListView_SetColumnWidth(child, i, Rescale(ListView_GetColumnWidth(child, i), from, to));
    }
    if (control->kind() == Kind::StatusBar) {
      int edges[64];
      const int n = static_cast<int>(SendMessageW(child, SB_GETPARTS, 64, reinterpret_cast<LPARAM>(edges)));
      for (int i = 0; i < n; ++i)
        if (edges[i] >= 0) edges[i] = Rescale(edges[i], from, to);
      if (n > 0) SendMessageW(child, SB_SETPARTS, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(edges));
    }
  }
}

void Form::RunInSlices(std::function<bool()> step) {
  // The step returns true as long as it has more to do and is dropped once it returns false. Steps
  // run in the order they were queued, on the thread of the window.
  slices_.push_back(std::move(step));
  ScheduleSlice();
}

void Form::ScheduleSlice() {
  // At most one slice is on its way at a time, however often work is queued.
  if (slice_scheduled_ || slices_.empty()) return;
  slice_scheduled_ = true;
  // A posted message is taken before input, painting and timers: when some
  // wait, the next slice comes after them, by a timer of its own.
  if (HIWORD(GetQueueStatus(QS_INPUT | QS_PAINT | QS_TIMER)))
    SetTimer(hwnd_, kSliceTimer, USER_TIMER_MINIMUM, nullptr);
  else
    PostMessageW(hwnd_, kRunSlice, 0, 0);
}

void Form::RunSlice() {
  // A timer set by SetTimer repeats until it's killed. When the slice came as a posted message
  // there may be none, and the call does nothing.
  KillTimer(hwnd_, kSliceTimer);
  // Cleared before the steps run, so a step that queues more work can schedule the next slice
  // itself; the call at the end then finds the flag set and returns.
  slice_scheduled_ = false;
  const DWORD start = GetTickCount();
  // The clock is read only between steps, so one long step overruns the limit; each should do a
  // small piece of work. The unsigned subtraction stays right when the tick count wraps round to
  // zero.
  while (!slices_.empty() && GetTickCount() - start < kSliceMs) {
    // A step may queue more work: a deque keeps this reference valid.
    std::function<bool()>& step = slices_.front();
    if (!step()) slices_.pop_front();
  }
  ScheduleSlice();
}

bool Form::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  // The form's own hook sees every message first. When it returns true nothing below runs, so it
  // must let the private messages through or the slices stop.
  if (on_message && on_message(msg, wp, lp, result)) return true;
  switch (msg) {
    case WM_ERASEBKGND:
    case kPaintBackground: {
      auto dc = reinterpret_cast<HDC>(wp);
      RECT r;
      GetClientRect(hwnd_, &r);
      // Paints in layers: the colour, then the picture at its designed size from the top left
      // corner, then whatever the callback draws on top.
      FillRect(dc, &r, SolidBrush(back_colour));
      if (!background_picture.empty())
        background_picture.Draw(dc, 0, 0, Scale(background_picture.width()), Scale(background_picture.height()));
      if (on_background_painted) on_background_painted(dc);
      *result = 1;
      return true;
    }
    case WM_NCHITTEST:
      if (drag_by_background) {
        // The default answer comes first, so borders and caption buttons keep their meaning. Only
        // the client area is reported as caption, which makes Windows move the window when it's
        // dragged.
        LRESULT hit = CallDefault(msg, wp, lp);
        *result = hit == HTCLIENT ? HTCAPTION : hit;
        return true;
      }
      return false;
    case WM_NCLBUTTONDBLCLK:
      // The background acts as a caption for dragging only; it never maximises.
      if (wp == HTCAPTION && drag_by_background) {
        *result = 0;
        return true;
      }
      return false;
    case WM_MOUSEMOVE:
      if (on_mouse_move) on_mouse_move({GET_X_LPARAM(lp), GET_Y_LPARAM(lp), 0, static_cast<unsigned>(wp)});
      return false;
    case WM_NCMOUSEMOVE:
      // With drag_by_background the client area counts as caption, so its mouse moves arrive as
      // this message and not as WM_MOUSEMOVE. Both end in the same callback.
      if (on_mouse_move && wp == HTCAPTION) {
        // Non-client messages carry screen coordinates, which are converted to match those of
        // WM_MOUSEMOVE.
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        ScreenToClient(hwnd_, &p);
        on_mouse_move({p.x, p.y, 0, 0});
      }
      return false;
    case WM_ACTIVATE:
      if (LOWORD(wp) != WA_INACTIVE && !activated_) {
        activated_ = true;
        // Posted so that the activation is over before the callback runs; activated_ lets this
        // happen once in a form's life.
        PostMessageW(hwnd_, kFirstActivated, 0, 0);
      }
      return false;
    case kFirstActivated:
      if (on_first_activated) on_first_activated();
      *result = 0;
      return true;
    case WM_WINDOWPOSCHANGED: {
      auto* pos = reinterpret_cast<WINDOWPOS*>(lp);
      // Both flags together mean that the window neither moved nor changed size, as when only its
      // stacking changed.
      if ((pos->flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE) && on_position_changed)
        on_position_changed();
      // Left unhandled because the default handling of this message is what sends WM_SIZE, and
      // on_resized depends on that.
      return false;
    }
    case WM_SIZE:
      // A minimised window reports a size of zero, which would upset a layout.
      if (on_resized && wp != SIZE_MINIMIZED) on_resized();
      return false;
    case WM_DPICHANGED:
      ChangeDpi(HIWORD(wp), *reinterpret_cast<const RECT*>(lp));
      *result = 0;
      return true;
    case WM_COMMAND:
      // Menu items come with no control and a zero notification code.
      if (lp == 0 && HIWORD(wp) == 0 && on_menu) {
        on_menu(LOWORD(wp));
        *result = 0;
        return true;
      }
      return false;
    case WM_TIMER:
      // Taken out before on_timer, so the form's callback doesn't see the timer of the slices.
      if (wp == kSliceTimer) {
        RunSlice();
        *result = 0;
        return true;
      }
      if (on_timer) {
        on_timer(static_cast<UINT_PTR>(wp));
        *result = 0;
        return true;
      }
      return false;
    case WM_CLOSE:
      // A callback that returns false keeps the window open; otherwise the default handling
      // destroys it.
      if (on_close && !on_close()) {
        *result = 0;
        return true;
      }
      return false;
    case kBackgroundDone:
      background_->ApplyArrived();
      *result = 0;
      return true;
    case kRunSlice:
      RunSlice();
      *result = 0;
      return true;
    case WM_DESTROY:
      // The background work is closed first, then on_destroy runs, while the form's controls still
      // exist.
      background_->Close();
      if (on_destroy) on_destroy();
      return false;
    default:
      return false;
  }
}

}  // namespace ui
