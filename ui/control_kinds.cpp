#include "ui/control_kinds.h"

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "ui/controls.h"
#include "ui/dpi.h"
#include "ui/init.h"
#include "ui/web_browser.h"

namespace ui {

namespace {

const wchar_t kLabelClass[] = L"KorrinLabel";
const wchar_t kPictureBoxClass[] = L"KorrinPictureBox";
const wchar_t kGroupBoxClass[] = L"KorrinGroupBox";
const wchar_t kSkinButtonClass[] = L"KorrinSkinButton";
const wchar_t kPictureButtonClass[] = L"KorrinPictureButton";

struct Shape {
  const wchar_t* window_class;
  DWORD style;
  DWORD ex_style;
  bool common = true;  // a control of the common controls, not of the toolkit's own classes
};

Shape ShapeOf(Kind kind, unsigned flags) {
  const DWORD tab = (flags & kNoTabStop) ? 0 : WS_TABSTOP;
  switch (kind) {
    case Kind::Label:
      return {kLabelClass, 0, 0, false};
    case Kind::Edit:
      return {WC_EDITW,
              tab | ES_AUTOHSCROLL | ((flags & kMultiLine) ? ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | ES_WANTRETURN : 0) |
                  ((flags & kHScroll) ? WS_HSCROLL : 0) | ((flags & kReadOnly) ? ES_READONLY : 0) | ((flags & kCentered) ? ES_CENTER : 0),
              WS_EX_CLIENTEDGE};
    case Kind::Button:
      return {WC_BUTTONW, tab | ((flags & kDefault) ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), 0};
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
      return {kPictureBoxClass, WS_CLIPCHILDREN | ((flags & kBorder) ? DWORD{WS_BORDER} : 0), WS_EX_CONTROLPARENT, false};
    case Kind::GroupBox:
      return {kGroupBoxClass, WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, false};
    case Kind::SkinButton:
      return {kSkinButtonClass, tab, 0, false};
    case Kind::PictureButton:
    case Kind::CheckPictureButton:
      return {kPictureButtonClass, 0, 0, false};
    case Kind::WebBrowser:
      return {kPictureBoxClass, WS_CLIPCHILDREN, 0, false};
    case Kind::Form:
      break;
  }
  return {kPictureBoxClass, 0, 0, false};
}

// The flags each kind honours: a table row with any other is a fault of
// the table, found when the form is built (a flag a kind ignores would be
// silently nothing). Every control can start hidden or disabled and every
// one the mouse reaches can show the hand (a web browser's page covers
// its box); kNoTabStop is for the kinds Tab stops at, but radio buttons,
// whose tab stop the system moves to the checked one of their group.
constexpr unsigned kEveryKind = kHidden | kDisabled | kHandCursor;

struct KindFlags {
  Kind kind;
  const char* name;
  unsigned honoured;
};

constexpr KindFlags kKindFlags[] = {
    {Kind::Form, "Form", kEveryKind},
    {Kind::Label, "Label", kEveryKind | kCentered | kLargeText},
    {Kind::Edit, "Edit", kEveryKind | kNoTabStop | kMultiLine | kReadOnly | kHScroll | kCentered | kWantAllKeys},
    {Kind::Button, "Button", kEveryKind | kNoTabStop | kDefault},
    {Kind::CheckBox, "CheckBox", kEveryKind | kNoTabStop | kChecked},
    {Kind::RadioButton, "RadioButton", kEveryKind | kChecked | kGroup},  // the tab stop: the system's
    {Kind::ComboBox, "ComboBox", kEveryKind | kNoTabStop | kEditable},
    {Kind::ListBox, "ListBox", kEveryKind | kNoTabStop},
    {Kind::ListView, "ListView", kEveryKind | kNoTabStop | kCheckBoxes},
    {Kind::TreeView, "TreeView", kEveryKind | kNoTabStop},
    {Kind::TabControl, "TabControl", kEveryKind | kNoTabStop},
    {Kind::StatusBar, "StatusBar", kEveryKind},
    {Kind::ProgressBar, "ProgressBar", kEveryKind},
    {Kind::PictureBox, "PictureBox", kEveryKind | kStretch | kBorder},
    {Kind::GroupBox, "GroupBox", kEveryKind},
    {Kind::SkinButton, "SkinButton", kEveryKind | kNoTabStop},
    {Kind::PictureButton, "PictureButton", kEveryKind},
    {Kind::CheckPictureButton, "CheckPictureButton", kEveryKind},
    {Kind::WebBrowser, "WebBrowser", kHidden | kDisabled},
};

// A row for every kind, in the order of Kind, so a kind is its row's index.
constexpr bool EveryKindInOrder() {
  for (size_t i = 0; i < std::size(kKindFlags); ++i)
    if (static_cast<size_t>(kKindFlags[i].kind) != i) return false;
  return std::size(kKindFlags) == static_cast<size_t>(Kind::WebBrowser) + 1;
}
static_assert(EveryKindInOrder(), "kKindFlags has a row for each kind, in the order of Kind");

struct FlagName {
  unsigned flag;
  const char* name;
};

const FlagName kFlagNames[] = {
    {kHidden, "kHidden"},       {kDisabled, "kDisabled"},     {kMultiLine, "kMultiLine"}, {kReadOnly, "kReadOnly"},
    {kGroup, "kGroup"},         {kHandCursor, "kHandCursor"}, {kStretch, "kStretch"},     {kEditable, "kEditable"},
    {kBorder, "kBorder"},       {kChecked, "kChecked"},       {kNoTabStop, "kNoTabStop"}, {kWantAllKeys, "kWantAllKeys"},
    {kCentered, "kCentered"},   {kHScroll, "kHScroll"},       {kLargeText, "kLargeText"}, {kCheckBoxes, "kCheckBoxes"},
    {kDefault, "kDefault"},
};

// The flags named and joined as a table writes them ("kChecked | kGroup");
// a bit no flag has, in hexadecimal.
std::string FlagNames(unsigned flags) {
  std::string names;
  auto add = [&names](const std::string& name) { names += (names.empty() ? "" : " | ") + name; };
  for (const FlagName& f : kFlagNames) {
    if (!(flags & f.flag)) continue;
    add(f.name);
    flags &= ~f.flag;
  }
  if (flags) {
    char hex[16];
    std::snprintf(hex, sizeof(hex), "0x%X", flags);
    add(hex);
  }
  return names;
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

namespace {

WNDCLASSEXW ClassOf(const wchar_t* name, UINT style) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.style = style;
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = name;
  return wc;
}

}  // namespace

void RegisterWindowClass(const wchar_t* name, UINT style) {
  WNDCLASSEXW wc = ClassOf(name, style);
  // The program's icon (group 1): the large one for Alt+Tab, and the 16-pixel
  // picture of the same group for the caption and the taskbar, rather than
  // the large one squeezed.
  wc.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
  wc.hIconSm = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON,
                                             GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON),
                                             LR_DEFAULTCOLOR | LR_SHARED));
  RegisterClassExW(&wc);
}

void RegisterControlClasses() {
  RegisterWindowClass(kFormClass, CS_DBLCLKS);
  // The controls' classes show no icon: none is loaded for them.
  for (const wchar_t* name : {kLabelClass, kPictureBoxClass, kGroupBoxClass, kSkinButtonClass, kPictureButtonClass}) {
    const WNDCLASSEXW wc = ClassOf(name, 0);
    RegisterClassExW(&wc);
  }
}

void CheckFlags(Kind kind, unsigned flags, std::string_view row, std::string_view form) {
  const KindFlags& k = kKindFlags[static_cast<size_t>(kind)];
  const unsigned ignored = flags & ~k.honoured;
  if (!ignored) return;
  EndWithFault("the row \"" + std::string(row) + "\" of the form \"" + std::string(form) + "\" sets " +
               FlagNames(ignored) + ", which Kind::" + k.name + " ignores");
}

Control* CreateControl(Kind kind, std::string_view name, HWND parent, int x, int y, int w, int h,
                       std::string_view text, unsigned flags) {
  Shape shape = ShapeOf(kind, flags);
  if (shape.common) StartCommonControls();
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS | shape.style | ((flags & kHidden) ? 0 : WS_VISIBLE) |
                ((flags & kDisabled) ? WS_DISABLED : 0) | ((flags & kGroup) ? WS_GROUP : 0);
  bool is_list = kind == Kind::ComboBox || kind == Kind::ListBox || kind == Kind::ListView || kind == Kind::TabControl;
  std::wstring caption = is_list ? std::wstring() : Wide(text);
  const int dpi = WindowDpi(parent);
  int create_h = kind == Kind::ComboBox ? h + Scale(kComboListRoom, dpi) : h;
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

}  // namespace ui
