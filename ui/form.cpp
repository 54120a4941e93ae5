#include "ui/form.h"

#include <commctrl.h>
#include <commdlg.h>
#include <windowsx.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "ui/dpi.h"
#include "ui/monitors.h"
#include "ui/paint.h"
#include "ui/web_browser.h"

namespace ui {

namespace {

const wchar_t kFormClass[] = L"KorrinForm";
const wchar_t kLabelClass[] = L"KorrinLabel";
const wchar_t kPictureBoxClass[] = L"KorrinPictureBox";
const wchar_t kGroupBoxClass[] = L"KorrinGroupBox";
const wchar_t kSkinButtonClass[] = L"KorrinSkinButton";
const wchar_t kPictureButtonClass[] = L"KorrinPictureButton";
const UINT kFirstActivated = WM_APP + 1;
const UINT kRunSlice = WM_APP + 2;
// The timer of the slices that wait for input and painting; an id the
// forms' own timers do not use.
const UINT_PTR kSliceTimer = 0x4B53;
// A slice works this long before the window takes its messages again.
const DWORD kSliceMs = 12;

void RegisterClass(const wchar_t* name, UINT style) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.style = style;
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  // The program's icon (group 1): the large one for Alt+Tab, and the 16-pixel
  // picture of the same group for the caption and the taskbar, rather than
  // the large one squeezed.
  wc.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
  wc.hIconSm = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON,
                                             GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON),
                                             LR_DEFAULTCOLOR | LR_SHARED));
  wc.lpszClassName = name;
  RegisterClassExW(&wc);
}

struct Shape {
  const wchar_t* window_class;
  DWORD style;
  DWORD ex_style;
};

Shape ShapeOf(Kind kind, unsigned flags) {
  const DWORD tab = (flags & kNoTabStop) ? 0 : WS_TABSTOP;
  switch (kind) {
    case Kind::Label:
      return {kLabelClass, 0, 0};
    case Kind::Edit:
      return {WC_EDITW,
              tab | ES_AUTOHSCROLL | ((flags & kMultiLine) ? ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | ES_WANTRETURN : 0) |
                  ((flags & kHScroll) ? WS_HSCROLL : 0) | ((flags & kReadOnly) ? ES_READONLY : 0) | ((flags & kCentered) ? ES_CENTER : 0),
              WS_EX_CLIENTEDGE};
    case Kind::Button:
      return {WC_BUTTONW, tab | BS_PUSHBUTTON, 0};
    case Kind::CheckBox:
      return {WC_BUTTONW, tab | BS_AUTOCHECKBOX, 0};
    case Kind::RadioButton:
      return {WC_BUTTONW, tab | BS_AUTORADIOBUTTON, 0};
    case Kind::ComboBox:
      return {WC_COMBOBOXW, tab | WS_VSCROLL | ((flags & kEditable) ? CBS_DROPDOWN | CBS_AUTOHSCROLL : CBS_DROPDOWNLIST), 0};
    case Kind::ListBox:
      return {WC_LISTBOXW, tab | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL, WS_EX_CLIENTEDGE};
    case Kind::ListView:
      return {WC_LISTVIEWW, tab | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL, WS_EX_CLIENTEDGE};
    case Kind::TreeView:
      return {WC_TREEVIEWW, tab | TVS_HASLINES | TVS_LINESATROOT | TVS_HASBUTTONS | TVS_SHOWSELALWAYS, WS_EX_CLIENTEDGE};
    case Kind::TabControl:
      return {WC_TABCONTROLW, tab | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT};
    case Kind::StatusBar:
      return {STATUSCLASSNAMEW, CCS_NOPARENTALIGN | CCS_NORESIZE, 0};
    case Kind::ProgressBar:
      return {PROGRESS_CLASSW, PBS_SMOOTH, 0};
    case Kind::PictureBox:
      return {kPictureBoxClass, WS_CLIPCHILDREN | ((flags & kBorder) ? DWORD{WS_BORDER} : 0), WS_EX_CONTROLPARENT};
    case Kind::GroupBox:
      return {kGroupBoxClass, WS_CLIPCHILDREN, WS_EX_CONTROLPARENT};
    case Kind::SkinButton:
      return {kSkinButtonClass, tab, 0};
    case Kind::PictureButton:
    case Kind::CheckPictureButton:
      return {kPictureButtonClass, 0, 0};
    case Kind::WebBrowser:
      return {kPictureBoxClass, WS_CLIPCHILDREN, 0};
    case Kind::Form:
      break;
  }
  return {kPictureBoxClass, 0, 0};
}

Control* NewObject(Kind kind) {
  switch (kind) {
    case Kind::Label: return new Label;
    case Kind::Edit: return new Edit;
    case Kind::Button:
    case Kind::CheckBox:
    case Kind::RadioButton: return new Button(kind);
    case Kind::ComboBox: return new ComboBox;
    case Kind::ListBox: return new ListBox;
    case Kind::ListView: return new ListView;
    case Kind::TreeView: return new TreeView;
    case Kind::TabControl: return new TabControl;
    case Kind::StatusBar: return new StatusBar;
    case Kind::ProgressBar: return new ProgressBar;
    case Kind::PictureBox: return new PictureBox;
    case Kind::GroupBox: return new GroupBox;
    case Kind::SkinButton: return new SkinButton;
    case Kind::PictureButton: return new PictureButton;
    case Kind::CheckPictureButton: return new CheckPictureButton;
    case Kind::WebBrowser: return new WebBrowser;
    case Kind::Form: break;
  }
  return new PictureBox;
}

}  // namespace

Control* CreateControl(Kind kind, std::string_view name, HWND parent, int x, int y, int w, int h,
                       std::string_view text, unsigned flags) {
  Shape shape = ShapeOf(kind, flags);
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS | shape.style | ((flags & kHidden) ? 0 : WS_VISIBLE) |
                ((flags & kDisabled) ? WS_DISABLED : 0) | ((flags & kGroup) ? WS_GROUP : 0);
  bool is_list = kind == Kind::ComboBox || kind == Kind::ListBox || kind == Kind::ListView || kind == Kind::TabControl;
  std::wstring caption = is_list ? std::wstring() : Wide(text);
  const int dpi = WindowDpi(parent);
  int create_h = kind == Kind::ComboBox ? h + Scale(200, dpi) : h;  // room for the drop-down list
  HWND hwnd = CreateWindowExW(shape.ex_style, shape.window_class, caption.c_str(), style, x, y, w, create_h, parent,
                              nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!hwnd) return nullptr;
  Control* control = NewObject(kind);
  control->Attach(hwnd, name);
  if (flags & kHandCursor) control->cursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_HAND));
  switch (kind) {
    case Kind::ComboBox:
      for (const auto& item : Split(text, '\n')) static_cast<ComboBox*>(control)->AddItem(item);
      if (flags & kEditable) static_cast<ComboBox*>(control)->ForwardEditKeys();
      break;
    case Kind::ListBox:
      for (const auto& item : Split(text, '\n')) static_cast<ListBox*>(control)->AddItem(item);
      break;
    case Kind::ListView: {
      auto* list = static_cast<ListView*>(control);
      ListView_SetExtendedListViewStyle(
          hwnd, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | ((flags & kCheckBoxes) ? LVS_EX_CHECKBOXES : 0));
      for (const auto& column : Split(text, '\n')) {
        size_t colon = column.rfind(':');
        int width = Scale(colon == std::string::npos ? 100 : atoi(column.c_str() + colon + 1), dpi);
        list->AddColumn(column.substr(0, colon), width);
      }
      break;
    }
    case Kind::TabControl:
      for (const auto& tab : Split(text, '\n')) static_cast<TabControl*>(control)->AddTab(tab);
      break;
    case Kind::CheckBox:
    case Kind::RadioButton:
      if (flags & kChecked) static_cast<Button*>(control)->set_checked(true);
      break;
    case Kind::Edit:
      static_cast<Edit*>(control)->want_all_keys = (flags & kWantAllKeys) != 0;
      break;
    case Kind::Label:
      static_cast<Label*>(control)->centred = (flags & kCentered) != 0;
      static_cast<Label*>(control)->large = (flags & kLargeText) != 0;
      break;
    case Kind::PictureBox:
      static_cast<PictureBox*>(control)->stretch = (flags & kStretch) != 0;
      break;
    default:
      break;
  }
  return control;
}

// ---- Form

namespace {

[[noreturn]] void MissingControl(std::string_view form, std::string_view name) {
  EndWithFault("no control named \"" + std::string(name) + "\" in the form \"" + std::string(form) + "\"");
}

}  // namespace

Form::Form(const FormDef& def, const ControlDef* controls, size_t count, HWND parent)
    : Control(Kind::Form), back_colour(def.background) {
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
    RegisterClass(def.window_class, CS_DBLCLKS);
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
  HWND parent = hwnd_;
  const int dpi = WindowDpi(hwnd_);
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
  by_name_.emplace(def.name, control);
  return control;
}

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
  SetWindowPos(hwnd_, nullptr, work.left + (work.right - work.left - w) / 2, work.top + (work.bottom - work.top - h) / 2, 0,
               0, SWP_NOSIZE | SWP_NOZORDER);
  ShowWindow(hwnd_, SW_SHOW);
  UpdateWindow(hwnd_);
}

void Form::EmbedIn(HWND parent) {
  auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE));
  style = (style & ~static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX)) | WS_CHILD;
  SetWindowLongPtrW(hwnd_, GWL_STYLE, static_cast<LONG_PTR>(style));
  auto ex_style = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE));
  SetWindowLongPtrW(hwnd_, GWL_EXSTYLE, static_cast<LONG_PTR>(ex_style & ~static_cast<DWORD>(WS_EX_APPWINDOW)));
  SetParent(hwnd_, parent);
  SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  // Built on one monitor, shown in a window on another of another scale.
  const int dpi = WindowDpi(parent);
  if (dpi != dpi_) {
    RescaleControls(dpi_, dpi);
    dpi_ = dpi;
  }
}

void Form::Close() { PostMessageW(hwnd_, WM_CLOSE, 0, 0); }

namespace {

struct Descendants {
  std::vector<HWND> all;
};

BOOL CALLBACK CollectDescendant(HWND hwnd, LPARAM lp) {
  reinterpret_cast<Descendants*>(lp)->all.push_back(hwnd);
  return TRUE;
}

}  // namespace

void Form::ChangeDpi(int dpi, const RECT& suggested) {
  if (dpi != dpi_) RescaleControls(dpi_, dpi);
  dpi_ = dpi;
  SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(hwnd_, nullptr, TRUE);
}

void Form::RescaleControls(int from, int to) {
  // Every control of the program's own, at its place and size in the new
  // DPI, in the new DPI's font; the parts of common controls (a combo
  // box's edit, a list view's header) follow their control.
  Descendants children;
  EnumChildWindows(hwnd_, CollectDescendant, reinterpret_cast<LPARAM>(&children));
  const auto old_font = reinterpret_cast<LRESULT>(DefaultFont(from));
  for (HWND child : children.all) {
    Control* control = FromHandle(child);
    if (!control) continue;
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    const int x = Rescale(r.left, from, to), y = Rescale(r.top, from, to);
    int w = Rescale(r.right, from, to) - x, h = Rescale(r.bottom, from, to) - y;
    // A picture of the screen keeps its pixels, and its size with them.
    if (auto* box = dynamic_cast<PictureBox*>(control); box && box->actual_pixels) {
      w = r.right - r.left;
      h = r.bottom - r.top;
    }
    SetWindowPos(child, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    if (SendMessageW(child, WM_GETFONT, 0, 0) == old_font)
      SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(DefaultFont(to)), TRUE);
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
  slices_.push_back(std::move(step));
  ScheduleSlice();
}

void Form::ScheduleSlice() {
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
  KillTimer(hwnd_, kSliceTimer);
  slice_scheduled_ = false;
  const DWORD start = GetTickCount();
  while (!slices_.empty() && GetTickCount() - start < kSliceMs) {
    // A step may queue more work: a deque keeps this reference valid.
    std::function<bool()>& step = slices_.front();
    if (!step()) slices_.pop_front();
  }
  ScheduleSlice();
}

bool Form::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  if (on_message && on_message(msg, wp, lp, result)) return true;
  switch (msg) {
    case WM_ERASEBKGND:
    case kPaintBackground: {
      auto dc = reinterpret_cast<HDC>(wp);
      RECT r;
      GetClientRect(hwnd_, &r);
      FillRect(dc, &r, SolidBrush(back_colour));
      if (!background_picture.empty())
        background_picture.Draw(dc, 0, 0, Scale(background_picture.width()), Scale(background_picture.height()));
      if (on_background_painted) on_background_painted(dc);
      *result = 1;
      return true;
    }
    case WM_NCHITTEST:
      if (drag_by_background) {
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
      if (on_mouse_move && wp == HTCAPTION) {
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        ScreenToClient(hwnd_, &p);
        on_mouse_move({p.x, p.y, 0, 0});
      }
      return false;
    case WM_ACTIVATE:
      if (LOWORD(wp) != WA_INACTIVE && !activated_) {
        activated_ = true;
        PostMessageW(hwnd_, kFirstActivated, 0, 0);
      }
      return false;
    case kFirstActivated:
      if (on_first_activated) on_first_activated();
      *result = 0;
      return true;
    case WM_WINDOWPOSCHANGED: {
      auto* pos = reinterpret_cast<WINDOWPOS*>(lp);
      if ((pos->flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE) && on_position_changed)
        on_position_changed();
      return false;
    }
    case WM_SIZE:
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
      background_->Close();
      if (on_destroy) on_destroy();
      return false;
    default:
      return false;
  }
}

// ---- Program-wide

void EndWithFault(const std::string& message) {
  std::fputs((message + "\n").c_str(), stderr);
  std::fflush(stderr);
  OutputDebugStringW(Wide(message + "\n").c_str());
  TerminateProcess(GetCurrentProcess(), kFaultExitCode);
  std::abort();
}

void Init() {
  static bool done = false;
  if (done) return;
  done = true;
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES | ICC_TAB_CLASSES |
                                            ICC_PROGRESS_CLASS | ICC_BAR_CLASSES | ICC_LISTVIEW_CLASSES |
                                            ICC_TREEVIEW_CLASSES};
  InitCommonControlsEx(&icc);
  StartImaging();
  RegisterClass(kFormClass, CS_DBLCLKS);
  RegisterClass(kLabelClass, 0);
  RegisterClass(kPictureBoxClass, 0);
  RegisterClass(kGroupBoxClass, 0);
  RegisterClass(kSkinButtonClass, 0);
  RegisterClass(kPictureButtonClass, 0);
}

namespace {

HFONT SongFont(int pixels) {
  return CreateFontW(-pixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"宋体");
}

}  // namespace

namespace {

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
