#include "spy/window_styles.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>

namespace spy {

namespace {

// clang-format off
const StyleName kWindowStyles[] = {
    {"WS_OVERLAPPED", 0x0, 0xC0000000},
    {"WS_POPUP", 0x80000000, 0x80000000},
    {"WS_CHILD", 0x40000000, 0x40000000},
    {"WS_MINIMIZE", 0x20000000, 0x20000000},
    {"WS_VISIBLE", 0x10000000, 0x10000000},
    {"WS_DISABLED", 0x8000000, 0x8000000},
    {"WS_CLIPSIBLINGS", 0x4000000, 0x4000000},
    {"WS_CLIPCHILDREN", 0x2000000, 0x2000000},
    {"WS_MAXIMIZE", 0x1000000, 0x1000000},
    {"WS_CAPTION", 0xC00000, 0xC00000},
    {"WS_BORDER", 0x800000, 0x800000},
    {"WS_DLGFRAME", 0x400000, 0x400000},
    {"WS_VSCROLL", 0x200000, 0x200000},
    {"WS_HSCROLL", 0x100000, 0x100000},
    {"WS_SYSMENU", 0x80000, 0x80000},
    {"WS_THICKFRAME", 0x40000, 0x40000},
    {"WS_GROUP", 0x20000, 0x20000},
    {"WS_TABSTOP", 0x10000, 0x10000},
    {"WS_MINIMIZEBOX", 0x20000, 0x20000},
    {"WS_MAXIMIZEBOX", 0x10000, 0x10000},
};
const StyleName kExtendedStyles[] = {
    {"WS_EX_DLGMODALFRAME", 0x1, 0x1},
    {"WS_EX_NOPARENTNOTIFY", 0x4, 0x4},
    {"WS_EX_TOPMOST", 0x8, 0x8},
    {"WS_EX_ACCEPTFILES", 0x10, 0x10},
    {"WS_EX_TRANSPARENT", 0x20, 0x20},
    {"WS_EX_MDICHILD", 0x40, 0x40},
    {"WS_EX_TOOLWINDOW", 0x80, 0x80},
    {"WS_EX_WINDOWEDGE", 0x100, 0x100},
    {"WS_EX_CLIENTEDGE", 0x200, 0x200},
    {"WS_EX_CONTEXTHELP", 0x400, 0x400},
    {"WS_EX_RIGHT", 0x1000, 0x1000},
    {"WS_EX_RTLREADING", 0x2000, 0x2000},
    {"WS_EX_LEFTSCROLLBAR", 0x4000, 0x4000},
    {"WS_EX_CONTROLPARENT", 0x10000, 0x10000},
    {"WS_EX_STATICEDGE", 0x20000, 0x20000},
    {"WS_EX_APPWINDOW", 0x40000, 0x40000},
    {"WS_EX_LAYERED", 0x80000, 0x80000},
    {"WS_EX_NOINHERITLAYOUT", 0x100000, 0x100000},
    {"WS_EX_NOREDIRECTIONBITMAP", 0x200000, 0x200000},
    {"WS_EX_LAYOUTRTL", 0x400000, 0x400000},
    {"WS_EX_COMPOSITED", 0x2000000, 0x2000000},
    {"WS_EX_NOACTIVATE", 0x8000000, 0x8000000},
};
const StyleName kClassStyles[] = {
    {"CS_VREDRAW", 0x1, 0x1},
    {"CS_HREDRAW", 0x2, 0x2},
    {"CS_DBLCLKS", 0x8, 0x8},
    {"CS_OWNDC", 0x20, 0x20},
    {"CS_CLASSDC", 0x40, 0x40},
    {"CS_PARENTDC", 0x80, 0x80},
    {"CS_NOCLOSE", 0x200, 0x200},
    {"CS_SAVEBITS", 0x800, 0x800},
    {"CS_BYTEALIGNCLIENT", 0x1000, 0x1000},
    {"CS_BYTEALIGNWINDOW", 0x2000, 0x2000},
    {"CS_GLOBALCLASS", 0x4000, 0x4000},
    {"CS_IME", 0x10000, 0x10000},
    {"CS_DROPSHADOW", 0x20000, 0x20000},
};
const StyleName kButtonStyles[] = {
    {"BS_PUSHBUTTON", 0x0, 0xF},
    {"BS_DEFPUSHBUTTON", 0x1, 0xF},
    {"BS_CHECKBOX", 0x2, 0xF},
    {"BS_AUTOCHECKBOX", 0x3, 0xF},
    {"BS_RADIOBUTTON", 0x4, 0xF},
    {"BS_3STATE", 0x5, 0xF},
    {"BS_AUTO3STATE", 0x6, 0xF},
    {"BS_GROUPBOX", 0x7, 0xF},
    {"BS_USERBUTTON", 0x8, 0xF},
    {"BS_AUTORADIOBUTTON", 0x9, 0xF},
    {"BS_PUSHBOX", 0xA, 0xF},
    {"BS_OWNERDRAW", 0xB, 0xF},
    {"BS_SPLITBUTTON", 0xC, 0xF},
    {"BS_DEFSPLITBUTTON", 0xD, 0xF},
    {"BS_COMMANDLINK", 0xE, 0xF},
    {"BS_DEFCOMMANDLINK", 0xF, 0xF},
    {"BS_LEFTTEXT", 0x20, 0x20},
    {"BS_ICON", 0x40, 0x40},
    {"BS_BITMAP", 0x80, 0x80},
    {"BS_LEFT", 0x100, 0x300},
    {"BS_RIGHT", 0x200, 0x300},
    {"BS_CENTER", 0x300, 0x300},
    {"BS_TOP", 0x400, 0xC00},
    {"BS_BOTTOM", 0x800, 0xC00},
    {"BS_VCENTER", 0xC00, 0xC00},
    {"BS_PUSHLIKE", 0x1000, 0x1000},
    {"BS_MULTILINE", 0x2000, 0x2000},
    {"BS_NOTIFY", 0x4000, 0x4000},
    {"BS_FLAT", 0x8000, 0x8000},
};
const StyleName kEditStyles[] = {
    {"ES_LEFT", 0x0, 0x3},
    {"ES_CENTER", 0x1, 0x3},
    {"ES_RIGHT", 0x2, 0x3},
    {"ES_MULTILINE", 0x4, 0x4},
    {"ES_UPPERCASE", 0x8, 0x8},
    {"ES_LOWERCASE", 0x10, 0x10},
    {"ES_PASSWORD", 0x20, 0x20},
    {"ES_AUTOVSCROLL", 0x40, 0x40},
    {"ES_AUTOHSCROLL", 0x80, 0x80},
    {"ES_NOHIDESEL", 0x100, 0x100},
    {"ES_OEMCONVERT", 0x400, 0x400},
    {"ES_READONLY", 0x800, 0x800},
    {"ES_WANTRETURN", 0x1000, 0x1000},
};
// ES_NUMBER's bit is another name in a rich edit box.
const StyleName kEditNumberStyle[] = {
    {"ES_NUMBER", 0x2000, 0x2000},
};
// What a rich edit box adds to an edit box's names.
const StyleName kRichEditStyles[] = {
    {"ES_DISABLENOSCROLL", 0x2000, 0x2000},
    {"ES_SUNKEN", 0x4000, 0x4000},
    {"ES_SAVESEL", 0x8000, 0x8000},
    {"ES_SELFIME", 0x40000, 0x40000},
    {"ES_NOIME", 0x80000, 0x80000},
    {"ES_VERTICAL", 0x400000, 0x400000},
    {"ES_SELECTIONBAR", 0x1000000, 0x1000000},
};
const StyleName kStaticStyles[] = {
    {"SS_LEFT", 0x0, 0x1F},
    {"SS_CENTER", 0x1, 0x1F},
    {"SS_RIGHT", 0x2, 0x1F},
    {"SS_ICON", 0x3, 0x1F},
    {"SS_BLACKRECT", 0x4, 0x1F},
    {"SS_GRAYRECT", 0x5, 0x1F},
    {"SS_WHITERECT", 0x6, 0x1F},
    {"SS_BLACKFRAME", 0x7, 0x1F},
    {"SS_GRAYFRAME", 0x8, 0x1F},
    {"SS_WHITEFRAME", 0x9, 0x1F},
    {"SS_USERITEM", 0xA, 0x1F},
    {"SS_SIMPLE", 0xB, 0x1F},
    {"SS_LEFTNOWORDWRAP", 0xC, 0x1F},
    {"SS_OWNERDRAW", 0xD, 0x1F},
    {"SS_BITMAP", 0xE, 0x1F},
    {"SS_ENHMETAFILE", 0xF, 0x1F},
    {"SS_ETCHEDHORZ", 0x10, 0x1F},
    {"SS_ETCHEDVERT", 0x11, 0x1F},
    {"SS_ETCHEDFRAME", 0x12, 0x1F},
    {"SS_REALSIZECONTROL", 0x40, 0x40},
    {"SS_NOPREFIX", 0x80, 0x80},
    {"SS_NOTIFY", 0x100, 0x100},
    {"SS_CENTERIMAGE", 0x200, 0x200},
    {"SS_RIGHTJUST", 0x400, 0x400},
    {"SS_REALSIZEIMAGE", 0x800, 0x800},
    {"SS_SUNKEN", 0x1000, 0x1000},
    {"SS_EDITCONTROL", 0x2000, 0x2000},
    {"SS_ENDELLIPSIS", 0x4000, 0xC000},
    {"SS_PATHELLIPSIS", 0x8000, 0xC000},
    {"SS_WORDELLIPSIS", 0xC000, 0xC000},
};
const StyleName kListBoxStyles[] = {
    {"LBS_NOTIFY", 0x1, 0x1},
    {"LBS_SORT", 0x2, 0x2},
    {"LBS_NOREDRAW", 0x4, 0x4},
    {"LBS_MULTIPLESEL", 0x8, 0x8},
    {"LBS_OWNERDRAWFIXED", 0x10, 0x10},
    {"LBS_OWNERDRAWVARIABLE", 0x20, 0x20},
    {"LBS_HASSTRINGS", 0x40, 0x40},
    {"LBS_USETABSTOPS", 0x80, 0x80},
    {"LBS_NOINTEGRALHEIGHT", 0x100, 0x100},
    {"LBS_MULTICOLUMN", 0x200, 0x200},
    {"LBS_WANTKEYBOARDINPUT", 0x400, 0x400},
    {"LBS_EXTENDEDSEL", 0x800, 0x800},
    {"LBS_DISABLENOSCROLL", 0x1000, 0x1000},
    {"LBS_NODATA", 0x2000, 0x2000},
    {"LBS_NOSEL", 0x4000, 0x4000},
    {"LBS_COMBOBOX", 0x8000, 0x8000},
};
const StyleName kComboBoxStyles[] = {
    {"CBS_SIMPLE", 0x1, 0x3},
    {"CBS_DROPDOWN", 0x2, 0x3},
    {"CBS_DROPDOWNLIST", 0x3, 0x3},
    {"CBS_OWNERDRAWFIXED", 0x10, 0x10},
    {"CBS_OWNERDRAWVARIABLE", 0x20, 0x20},
    {"CBS_AUTOHSCROLL", 0x40, 0x40},
    {"CBS_OEMCONVERT", 0x80, 0x80},
    {"CBS_SORT", 0x100, 0x100},
    {"CBS_HASSTRINGS", 0x200, 0x200},
    {"CBS_NOINTEGRALHEIGHT", 0x400, 0x400},
    {"CBS_DISABLENOSCROLL", 0x800, 0x800},
    {"CBS_UPPERCASE", 0x2000, 0x2000},
    {"CBS_LOWERCASE", 0x4000, 0x4000},
};
const StyleName kListViewStyles[] = {
    {"LVS_ICON", 0x0, 0x3},
    {"LVS_REPORT", 0x1, 0x3},
    {"LVS_SMALLICON", 0x2, 0x3},
    {"LVS_LIST", 0x3, 0x3},
    {"LVS_SINGLESEL", 0x4, 0x4},
    {"LVS_SHOWSELALWAYS", 0x8, 0x8},
    {"LVS_SORTASCENDING", 0x10, 0x10},
    {"LVS_SORTDESCENDING", 0x20, 0x20},
    {"LVS_SHAREIMAGELISTS", 0x40, 0x40},
    {"LVS_NOLABELWRAP", 0x80, 0x80},
    {"LVS_AUTOARRANGE", 0x100, 0x100},
    {"LVS_EDITLABELS", 0x200, 0x200},
    {"LVS_OWNERDRAWFIXED", 0x400, 0x400},
    {"LVS_ALIGNTOP", 0x0, 0x800},
    {"LVS_ALIGNLEFT", 0x800, 0x800},
    {"LVS_OWNERDATA", 0x1000, 0x1000},
    {"LVS_NOSCROLL", 0x2000, 0x2000},
    {"LVS_NOCOLUMNHEADER", 0x4000, 0x4000},
    {"LVS_NOSORTHEADER", 0x8000, 0x8000},
};
const StyleName kTreeViewStyles[] = {
    {"TVS_HASBUTTONS", 0x1, 0x1},
    {"TVS_HASLINES", 0x2, 0x2},
    {"TVS_LINESATROOT", 0x4, 0x4},
    {"TVS_EDITLABELS", 0x8, 0x8},
    {"TVS_DISABLEDRAGDROP", 0x10, 0x10},
    {"TVS_SHOWSELALWAYS", 0x20, 0x20},
    {"TVS_RTLREADING", 0x40, 0x40},
    {"TVS_NOTOOLTIPS", 0x80, 0x80},
    {"TVS_CHECKBOXES", 0x100, 0x100},
    {"TVS_TRACKSELECT", 0x200, 0x200},
    {"TVS_SINGLEEXPAND", 0x400, 0x400},
    {"TVS_INFOTIP", 0x800, 0x800},
    {"TVS_FULLROWSELECT", 0x1000, 0x1000},
    {"TVS_NOSCROLL", 0x2000, 0x2000},
    {"TVS_NONEVENHEIGHT", 0x4000, 0x4000},
    {"TVS_NOHSCROLL", 0x8000, 0x8000},
};
const StyleName kTabStyles[] = {
    {"TCS_SCROLLOPPOSITE", 0x1, 0x1},
    {"TCS_BOTTOM", 0x2, 0x2},
    {"TCS_MULTISELECT", 0x4, 0x4},
    {"TCS_FLATBUTTONS", 0x8, 0x8},
    {"TCS_FORCEICONLEFT", 0x10, 0x10},
    {"TCS_FORCELABELLEFT", 0x20, 0x20},
    {"TCS_HOTTRACK", 0x40, 0x40},
    {"TCS_VERTICAL", 0x80, 0x80},
    {"TCS_TABS", 0x0, 0x100},
    {"TCS_BUTTONS", 0x100, 0x100},
    {"TCS_SINGLELINE", 0x0, 0x200},
    {"TCS_MULTILINE", 0x200, 0x200},
    {"TCS_FIXEDWIDTH", 0x400, 0x400},
    {"TCS_RAGGEDRIGHT", 0x800, 0x800},
    {"TCS_FOCUSONBUTTONDOWN", 0x1000, 0x1000},
    {"TCS_OWNERDRAWFIXED", 0x2000, 0x2000},
    {"TCS_TOOLTIPS", 0x4000, 0x4000},
    {"TCS_FOCUSNEVER", 0x8000, 0x8000},
};
const StyleName kProgressStyles[] = {
    {"PBS_SMOOTH", 0x1, 0x1},
    {"PBS_VERTICAL", 0x4, 0x4},
    {"PBS_MARQUEE", 0x8, 0x8},
    {"PBS_SMOOTHREVERSE", 0x10, 0x10},
};
// The common controls' own names: tool bars and status bars.
const StyleName kCommonControlStyles[] = {
    {"CCS_TOP", 0x1, 0x3},
    {"CCS_NOMOVEY", 0x2, 0x3},
    {"CCS_BOTTOM", 0x3, 0x3},
    {"CCS_NORESIZE", 0x4, 0x4},
    {"CCS_NOPARENTALIGN", 0x8, 0x8},
    {"CCS_ADJUSTABLE", 0x20, 0x20},
    {"CCS_NODIVIDER", 0x40, 0x40},
    {"CCS_VERT", 0x80, 0x80},
};
const StyleName kToolbarStyles[] = {
    {"TBSTYLE_TOOLTIPS", 0x100, 0x100},
    {"TBSTYLE_WRAPABLE", 0x200, 0x200},
    {"TBSTYLE_ALTDRAG", 0x400, 0x400},
    {"TBSTYLE_FLAT", 0x800, 0x800},
    {"TBSTYLE_LIST", 0x1000, 0x1000},
    {"TBSTYLE_CUSTOMERASE", 0x2000, 0x2000},
    {"TBSTYLE_REGISTERDROP", 0x4000, 0x4000},
    {"TBSTYLE_TRANSPARENT", 0x8000, 0x8000},
};
const StyleName kStatusBarStyles[] = {
    {"SBARS_SIZEGRIP", 0x100, 0x100},
    {"SBARS_TOOLTIPS", 0x800, 0x800},
};
// clang-format on

// A class may have several tables: all of them apply, in order.
struct ClassTable {
  const char* class_name;
  const StyleName* names;
  size_t count;
};

#define KORRIN_TABLE(cls, table) {cls, table, std::size(table)}
const ClassTable kClassTables[] = {
    KORRIN_TABLE("Button", kButtonStyles),
    KORRIN_TABLE("Edit", kEditStyles),
    KORRIN_TABLE("Edit", kEditNumberStyle),
    KORRIN_TABLE("Static", kStaticStyles),
    KORRIN_TABLE("ListBox", kListBoxStyles),
    KORRIN_TABLE("ComboLBox", kListBoxStyles),
    KORRIN_TABLE("ComboBox", kComboBoxStyles),
    KORRIN_TABLE("SysListView32", kListViewStyles),
    KORRIN_TABLE("SysTreeView32", kTreeViewStyles),
    KORRIN_TABLE("SysTabControl32", kTabStyles),
    KORRIN_TABLE("msctls_progress32", kProgressStyles),
    KORRIN_TABLE("RichEdit", kEditStyles),
    KORRIN_TABLE("RichEdit", kRichEditStyles),
    KORRIN_TABLE("RichEdit20A", kEditStyles),
    KORRIN_TABLE("RichEdit20A", kRichEditStyles),
    KORRIN_TABLE("RichEdit20W", kEditStyles),
    KORRIN_TABLE("RichEdit20W", kRichEditStyles),
    KORRIN_TABLE("RICHEDIT50W", kEditStyles),
    KORRIN_TABLE("RICHEDIT50W", kRichEditStyles),
    KORRIN_TABLE("ToolbarWindow32", kCommonControlStyles),
    KORRIN_TABLE("ToolbarWindow32", kToolbarStyles),
    KORRIN_TABLE("msctls_statusbar32", kCommonControlStyles),
    KORRIN_TABLE("msctls_statusbar32", kStatusBarStyles),
};
#undef KORRIN_TABLE

bool SameName(const std::string& a, const char* b) {
  return a.size() == std::strlen(b) && std::equal(a.begin(), a.end(), b, [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

template <size_t N>
void Append(std::vector<StyleName>* out, const StyleName (&table)[N]) {
  out->insert(out->end(), table, table + N);
}

// WS_GROUP and WS_TABSTOP are the bits a top-level window calls
// WS_MINIMIZEBOX and WS_MAXIMIZEBOX.
bool AppliesTo(const StyleName& name, bool child) {
  const std::string n = name.name;
  if (n == "WS_GROUP" || n == "WS_TABSTOP") return child;
  if (n == "WS_MINIMIZEBOX" || n == "WS_MAXIMIZEBOX") return !child;
  return true;
}

}  // namespace

std::vector<StyleName> StyleNames(StyleKind kind, const std::string& class_name, bool child) {
  std::vector<StyleName> names;
  if (kind == StyleKind::kExtended) {
    Append(&names, kExtendedStyles);
  } else if (kind == StyleKind::kClass) {
    Append(&names, kClassStyles);
  } else {
    for (const StyleName& n : kWindowStyles)
      if (AppliesTo(n, child)) names.push_back(n);
    for (const ClassTable& t : kClassTables)
      if (SameName(class_name, t.class_name)) names.insert(names.end(), t.names, t.names + t.count);
  }
  return names;
}

bool StyleHolds(const StyleName& name, uint32_t style) { return (style & name.mask) == name.value; }

DecodedStyle DecodeStyle(StyleKind kind, const std::string& class_name, uint32_t style) {
  DecodedStyle decoded;
  uint32_t known = 0;
  for (const StyleName& n : StyleNames(kind, class_name, (style & 0x40000000) != 0)) {
    if (!StyleHolds(n, style)) continue;
    decoded.names.push_back(n.name);
    known |= n.value;
  }
  decoded.unknown = style & ~known;
  return decoded;
}

uint32_t WithStyle(const StyleName& name, uint32_t style, bool on) {
  return (style & ~name.mask) | (on ? name.value : 0);
}

std::vector<StyleName> AllStyleNames() {
  std::vector<StyleName> all;
  const auto add = [&all](const StyleName* begin, const StyleName* end) {
    for (const StyleName* n = begin; n != end; ++n)
      if (std::none_of(all.begin(), all.end(), [n](const StyleName& a) { return std::strcmp(a.name, n->name) == 0; }))
        all.push_back(*n);
  };
  add(std::begin(kWindowStyles), std::end(kWindowStyles));
  add(std::begin(kExtendedStyles), std::end(kExtendedStyles));
  add(std::begin(kClassStyles), std::end(kClassStyles));
  for (const ClassTable& t : kClassTables) add(t.names, t.names + t.count);
  return all;
}

}  // namespace spy
