#include "ui/control.h"

#include <commctrl.h>
#include <windowsx.h>

#include <exception>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>

#include "ui/dpi.h"
#include "ui/controls.h"
#include "ui/form.h"

namespace ui {

namespace {

const wchar_t kNameProp[] = L"ControlName";

// Which windows are controls of ours. Window properties would say so too,
// but reading one is a trip to the system under Wine, on every message;
// this map is local.
std::mutex g_controls_mutex;
// Filled by Attach and emptied by ControlProc on WM_NCDESTROY. The lock is held just for the map
// access, not while handlers run, since those may come back into FromHandle.
std::unordered_map<HWND, Control*> g_controls;

}  // namespace

COLORREF Rgb(int r, int g, int b) { return RGB(r, g, b); }

LRESULT CALLBACK ControlProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Control* control = Control::FromHandle(hwnd);
  if (!control) return DefWindowProcW(hwnd, msg, wp, lp);
  // The entry goes first so that FromHandle stops finding the object. The previous procedure is
  // kept in a local because the object is already deleted when the last call needs it.
  if (msg == WM_NCDESTROY) {
    {
      std::lock_guard<std::mutex> lock(g_controls_mutex);
      g_controls.erase(hwnd);
    }
    const WNDPROC previous = control->previous_proc_;
    SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    if (auto atom = static_cast<ATOM>(reinterpret_cast<UINT_PTR>(RemovePropW(hwnd, kNameProp)))) GlobalDeleteAtom(atom);
    control->hwnd_ = nullptr;
    delete control;
    return CallWindowProcW(previous, hwnd, msg, wp, lp);
  }
  LRESULT result = 0;
  try {
    // A notification answered by a child's object ends here, so neither the switch below nor this
    // control's OnMessage sees it.
    if (Control::ReflectToChild(msg, wp, lp, &result)) return result;
    switch (msg) {
      case WM_MOUSEMOVE: {
        // A tracking request yields one WM_MOUSELEAVE and then expires. The flag is cleared there,
        // and the next move asks again.
        if (!control->tracking_mouse_) {
          TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, hwnd, 0};
          control->tracking_mouse_ = TrackMouseEvent(&track) != FALSE;
        }
        // Under capture, moves arrive from outside the window too, and would wrongly make it hot;
        // DrawnButton then sets hot_ itself by testing the position.
        if (!control->hot_ && GetCapture() != hwnd) {
          control->hot_ = true;
          if (control->kind_ == Kind::SkinButton || control->kind_ == Kind::PictureButton ||
              control->kind_ == Kind::CheckPictureButton)
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        control->FireMouse(&Events::mouse_move, {GET_X_LPARAM(lp), GET_Y_LPARAM(lp), 0, static_cast<unsigned>(wp)});
        break;
      }
      case WM_MOUSELEAVE:
        control->tracking_mouse_ = false;
        if (control->hot_) {
          control->hot_ = false;
          InvalidateRect(hwnd, nullptr, FALSE);
        }
        break;
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_MBUTTONDOWN:
        control->FireMouse(&Events::mouse_down, {GET_X_LPARAM(lp), GET_Y_LPARAM(lp),
                                                 msg == WM_LBUTTONDOWN ? 1 : msg == WM_RBUTTONDOWN ? 2 : 3,
                                                 static_cast<unsigned>(wp)});
        break;
      case WM_LBUTTONUP:
      case WM_RBUTTONUP:
      case WM_MBUTTONUP:
        control->FireMouse(&Events::mouse_up, {GET_X_LPARAM(lp), GET_Y_LPARAM(lp),
                                               msg == WM_LBUTTONUP ? 1 : msg == WM_RBUTTONUP ? 2 : 3,
                                               static_cast<unsigned>(wp)});
        break;
      case WM_CAPTURECHANGED:
        // lp is the window that gains the capture, null when it was simply released; a control
        // that captures again has lost nothing.
        if (reinterpret_cast<HWND>(lp) != hwnd) control->Fire(&Events::capture_lost);
        break;
      case WM_CONTEXTMENU: {
        Control* owner = control->redirect_ ? control->redirect_ : control;
        // An unhandled WM_CONTEXTMENU travels up to the parent with the same wp, so the comparison
        // keeps a parent from taking a child's click as its own. Without a handler the message
        // goes on, and the window's default menu can still appear.
        if (owner->events.right_clicked && reinterpret_cast<HWND>(wp) == hwnd) {
          control->Fire(&Events::right_clicked);
          return 0;
        }
        break;
      }
      case WM_SETCURSOR:
        if (control->cursor && LOWORD(lp) == HTCLIENT) {
          SetCursor(control->cursor);
          return TRUE;
        }
        break;
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:  // keys pressed with Alt held
      case WM_KEYUP:
      case WM_SYSKEYUP: {
        KeyEvent e{static_cast<int>(wp), lp, false};
        const bool down = msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN;
        control->FireKey(down ? &Events::key_down : &Events::key_up, e);
        // The handler got e by reference; a key it marks as handled reaches neither OnMessage nor
        // the class's procedure.
        if (e.handled) return 0;
        break;
      }
      default:
        break;
    }
    if (control->OnMessage(msg, wp, lp, &result)) return result;
  } catch (const std::exception& e) {
    // A handler that throws is a fault of the program: it must not unwind
    // through the system's window code, nor be carried on from as if the
    // handler had done its work.
    EndWithFault("a handler of the control \"" + control->name_ + "\" failed on message " + std::to_string(msg) +
                 ": " + e.what());
  } catch (...) {
    EndWithFault("a handler of the control \"" + control->name_ + "\" failed on message " + std::to_string(msg) +
                 " with an exception that is not a std::exception");
  }
  return control->CallDefault(msg, wp, lp);
}

Control::~Control() = default;

Control* Control::FromHandle(HWND hwnd) {
  if (!hwnd) return nullptr;
  std::lock_guard<std::mutex> lock(g_controls_mutex);
  auto it = g_controls.find(hwnd);
  return it == g_controls.end() ? nullptr : it->second;
}

LRESULT Control::CallDefault(UINT msg, WPARAM wp, LPARAM lp) {
  return CallWindowProcW(previous_proc_, hwnd_, msg, wp, lp);
}

// The map entry must exist before the procedure is swapped: ControlProc sends messages of unknown
// windows to DefWindowProcW, bypassing the class's procedure. WM_SETFONT comes last and so already
// passes through ControlProc.
void Control::Attach(HWND hwnd, std::string_view name) {
  hwnd_ = hwnd;
  name_ = std::string(name);
  if (!name_.empty()) {
    ATOM atom = GlobalAddAtomW(Wide(name_).c_str());
    if (atom) SetPropW(hwnd, kNameProp, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(atom)));
  }
  {
    std::lock_guard<std::mutex> lock(g_controls_mutex);
    g_controls[hwnd] = this;
  }
  previous_proc_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ControlProc)));
  SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(DefaultFont(WindowDpi(hwnd))), FALSE);
}

std::string Control::text() const { return Gbk(wide_text()); }

void Control::set_text(std::string_view gbk) { SetWindowTextW(hwnd_, Wide(gbk).c_str()); }

std::wstring Control::wide_text() const {
  int n = GetWindowTextLengthW(hwnd_);
  if (n <= 0) return {};
  std::wstring w(static_cast<size_t>(n) + 1, L'\0');
  n = GetWindowTextW(hwnd_, w.data(), n + 1);
  w.resize(static_cast<size_t>(n > 0 ? n : 0));
  return w;
}

void Control::set_wide_text(std::wstring_view text) { SetWindowTextW(hwnd_, std::wstring(text).c_str()); }

namespace {

// GetWindowRect answers in screen coordinates. For a child both corners are mapped as two points:
// with the parent's client area at (100, 200), a window at (110, 220)-(160, 240) becomes (10,
// 20)-(60, 40). Other windows keep screen coordinates.
RECT BoundsInParent(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  if (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD) MapWindowPoints(HWND_DESKTOP, GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

}  // namespace

int Control::left() const { return BoundsInParent(hwnd_).left; }
int Control::top() const { return BoundsInParent(hwnd_).top; }
int Control::width() const {
  RECT r = BoundsInParent(hwnd_);
  return r.right - r.left;
}
int Control::height() const {
  RECT r = BoundsInParent(hwnd_);
  return r.bottom - r.top;
}

void Control::Move(int x, int y, int w, int h) {
  designed_ = {x, y, w, h, dpi(), false};
  MoveWindow(hwnd_, x, y, w, h, TRUE);
}

int Control::dpi() const {
  const Control* top = FromHandle(GetAncestor(hwnd_, GA_ROOT));
  const int layout = top ? top->LayoutDpi() : 0;
  return layout ? layout : WindowDpi(hwnd_);
}
int Control::Scale(int designed) const { return ui::Scale(designed, dpi()); }

bool Control::visible() const { return IsWindowVisible(hwnd_) != FALSE; }

// The wish is stored even while the tab page is hidden; TabControl::ShowPage reads it when the
// page comes up.
void Control::Show(bool show) {
  wanted_visible_ = show;
  ShowWindow(hwnd_, show && !hidden_by_page_ ? SW_SHOWNA : SW_HIDE);
}

// Clearing wanted_visible_ keeps a later page switch from bringing the control back.
void Control::HideUnderCover() {
  wanted_visible_ = false;
  SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0,
               SWP_HIDEWINDOW | SWP_NOREDRAW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Control::ShowAndRepaint() {
  Show(true);
  RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

bool Control::enabled() const { return IsWindowEnabled(hwnd_) != FALSE; }

void Control::Enable(bool enable) {
  EnableWindow(hwnd_, enable ? TRUE : FALSE);
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void Control::Focus() { SetFocus(hwnd_); }

void Control::Redraw() { InvalidateRect(hwnd_, nullptr, TRUE); }

Control* Control::Copy() const {
  HWND parent = GetParent(hwnd_);
  wchar_t cls[64] = {};
  GetClassNameW(hwnd_, cls, 64);
  RECT r = BoundsInParent(hwnd_);
  auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE));
  auto ex_style = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE));
  HWND copy = CreateWindowExW(ex_style, cls, wide_text().c_str(), style, r.left, r.top, r.right - r.left,
                              r.bottom - r.top, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!copy) return nullptr;
  Control* object = CloneObject();
  object->hwnd_ = nullptr;
  object->tracking_mouse_ = false;
  object->hot_ = false;
  object->Attach(copy, name_);
  // The copy lies right beneath its original, above whatever lay beneath that.
  SetWindowPos(copy, hwnd_, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // A copy of a control on a tab page belongs to the same page.
  if (Control* parent_control = FromHandle(parent); parent_control && parent_control->kind() == Kind::TabControl) {
    auto* tab = static_cast<TabControl*>(parent_control);
    tab->AddToPage(tab->PageOf(hwnd_), object);
  }
  return object;
}

// Climbs through the parents by virtual calls until one has a colour of its own; a top-level
// window or a foreign parent ends the climb with the button face colour.
COLORREF Control::background() const {
  if (GetWindowLongPtrW(hwnd_, GWL_STYLE) & WS_CHILD)
    if (Control* parent = FromHandle(GetParent(hwnd_))) return parent->background();
  return GetSysColor(COLOR_BTNFACE);
}

bool Control::OnMessage(UINT, WPARAM, LPARAM, LRESULT*) { return false; }
void Control::OnCommand(int) {}
bool Control::OnNotify(NMHDR*, LRESULT*) { return false; }
HBRUSH Control::OnCtlColor(HDC) { return nullptr; }

void Control::Fire(Handler Events::*which) {
  // Redirection goes one step: the target's own redirect_ is not followed.
  Control* owner = redirect_ ? redirect_ : this;
  Handler handler = owner->events.*which;  // a copy: the handler may replace itself
  if (handler) handler(*this);
}

void Control::FireMouse(MouseHandler Events::*which, const MouseEvent& e) {
  Control* owner = redirect_ ? redirect_ : this;
  MouseHandler handler = owner->events.*which;
  if (handler) handler(*this, e);
}

void Control::FireKey(KeyHandler Events::*which, KeyEvent& e) {
  Control* owner = redirect_ ? redirect_ : this;
  KeyHandler handler = owner->events.*which;
  if (handler) handler(*this, e);
}

bool Control::ReflectToChild(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  switch (msg) {
    case WM_COMMAND:
      // Menu and accelerator commands carry a null lp, find no child and go on to the parent's own
      // handling.
      if (Control* child = FromHandle(reinterpret_cast<HWND>(lp))) {
        child->OnCommand(HIWORD(wp));
        *result = 0;
        return true;
      }
      return false;
    case WM_NOTIFY: {
      auto* nm = reinterpret_cast<NMHDR*>(lp);
      // The sender may be a foreign window, such as the header inside a list view; its
      // notification then passes on to the class's procedure.
      Control* child = FromHandle(nm->hwndFrom);
      return child && child->OnNotify(nm, result);
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
      if (Control* child = FromHandle(reinterpret_cast<HWND>(lp))) {
        if (HBRUSH brush = child->OnCtlColor(reinterpret_cast<HDC>(wp))) {
          *result = reinterpret_cast<LRESULT>(brush);
          return true;
        }
      }
      return false;
    default:
      return false;
  }
}

}  // namespace ui
