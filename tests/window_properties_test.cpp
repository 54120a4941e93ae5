// The properties window's model: how each style change is made, the lines
// of the class, property and process pages, and the facts read of windows
// of this process, whose answers the test knows.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "spy/window_properties.h"
#include "ui/text.h"

namespace {

using spy::StyleChange;
using spy::StyleKind;

// Looks a style up by its exact name in the list for this kind, class and child flag. A miss fails
// the test with the name but returns an empty style, so the caller's remaining checks still run.
spy::StyleName Named(StyleKind kind, const std::string& class_name, const std::string& name, bool child = true) {
  for (const spy::StyleName& n : spy::StyleNames(kind, class_name, child))
    if (name == n.name) return n;
  ADD_FAILURE() << "no style " << name;
  return {};
}

// Gives the value of the first line with this label. A missing line gives a text holding the
// label, which no expected value equals, so the comparison fails and shows which line was absent.
std::string ValueOf(const std::vector<spy::InfoLine>& lines, const std::string& label) {
  for (const spy::InfoLine& line : lines)
    if (line.label == label) return line.value;
  return "(no line " + label + ")";
}

// Only the planning is tested here: class name and current style go in as plain values, so no
// window is needed and none changes.
TEST(WindowProperties, EachStyleIsChangedTheWayTheWindowTakesIt) {
  const struct {
    StyleKind kind;
    const char* class_name;
    const char* name;
    // The whole style before the change. The value field below is the whole style expected after
    // it, so a plan that drops WS_CHILD or another unrelated bit fails too.
    uint32_t style;
    bool on;
    StyleChange::Way way;
    // Message and wparam are compared only for kMessage rows; the zeros in the other rows are
    // never looked at.
    UINT message;
    WPARAM wparam;
    uint32_t value;
  } cases[] = {
      // An edit box's read-only state is its own, changed by its message.
      {StyleKind::kWindow, "Edit", "ES_READONLY", WS_CHILD | ES_READONLY, false, StyleChange::Way::kMessage,
       EM_SETREADONLY, FALSE, WS_CHILD},
      {StyleKind::kWindow, "edit", "ES_READONLY", WS_CHILD, true, StyleChange::Way::kMessage, EM_SETREADONLY, TRUE,
       WS_CHILD | ES_READONLY},
      // A button's type is a field; BM_SETSTYLE is given the whole new style.
      {StyleKind::kWindow, "Button", "BS_OWNERDRAW", WS_CHILD | BS_AUTOCHECKBOX, true, StyleChange::Way::kMessage,
       BM_SETSTYLE, WS_CHILD | BS_OWNERDRAW, WS_CHILD | BS_OWNERDRAW},
      // A button's other styles, and other classes' read-only, are bits.
      {StyleKind::kWindow, "Button", "BS_MULTILINE", WS_CHILD, true, StyleChange::Way::kSetLong, 0, 0,
       WS_CHILD | BS_MULTILINE},
      {StyleKind::kWindow, "RichEdit20W", "ES_READONLY", WS_CHILD, true, StyleChange::Way::kSetLong, 0, 0,
       WS_CHILD | ES_READONLY},
      {StyleKind::kWindow, "Edit", "WS_VSCROLL", WS_CHILD | WS_VSCROLL, false, StyleChange::Way::kSetLong, 0, 0,
       WS_CHILD},
      {StyleKind::kExtended, "Edit", "WS_EX_LAYERED", WS_EX_CLIENTEDGE, true, StyleChange::Way::kSetLong, 0, 0,
       WS_EX_CLIENTEDGE | WS_EX_LAYERED},
      // Shown and hidden, and put above the others, by the window manager.
      {StyleKind::kWindow, "Static", "WS_VISIBLE", WS_CHILD, true, StyleChange::Way::kShow, 0, 0,
       WS_CHILD | WS_VISIBLE},
      {StyleKind::kExtended, "Static", "WS_EX_TOPMOST", 0, true, StyleChange::Way::kShow, 0, 0, WS_EX_TOPMOST},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.class_name) + " " + c.name);
    const StyleChange change =
        spy::PlanStyleChange(c.kind, c.class_name, Named(c.kind, c.class_name, c.name), c.style, c.on);
    EXPECT_EQ(change.way, c.way);
    // The field follows the kind alone, so it is expected even where the change goes by kShow, as
    // for WS_EX_TOPMOST.
    EXPECT_EQ(change.field, c.kind == StyleKind::kExtended ? GWL_EXSTYLE : GWL_STYLE);
    EXPECT_EQ(change.value, c.value);
    if (c.way == StyleChange::Way::kMessage) {
      EXPECT_EQ(change.message, c.message);
      EXPECT_EQ(change.wparam, c.wparam);
    }
  }
}

// Button types are numbers in a field, not single bits. BS_AUTORADIOBUTTON is 9, which contains
// the bit of BS_DEFPUSHBUTTON (1); a plain bit test would tick both. WS_TABSTOP shares its bit
// with WS_MAXIMIZEBOX, and the child flag decides which name applies.
TEST(WindowProperties, StyleBoxesAreTheClassesNamesTickedAsTheStyleHolds) {
  const auto boxes = spy::StyleBoxes(StyleKind::kWindow, "Button", WS_CHILD | WS_TABSTOP | BS_AUTORADIOBUTTON, true);
  std::vector<std::string> ticked;
  for (const spy::StyleBox& b : boxes)
    if (b.on) ticked.push_back(b.name.name);
  // The comparison is of whole vectors, so an extra tick or another order of the boxes fails as
  // well.
  EXPECT_EQ(ticked, (std::vector<std::string>{"WS_CHILD", "WS_TABSTOP", "BS_AUTORADIOBUTTON"}));
  EXPECT_EQ(spy::StyleValueText("GWL_STYLE", 0x50010009, 0), "GWL_STYLE = 0x50010009");
  // The last argument holds the bits no name covers: of 0xA00, 0x200 is WS_EX_CLIENTEDGE and 0x800
  // is left over. With 0, as above, nothing is appended.
  EXPECT_EQ(spy::StyleValueText("GWL_EXSTYLE", 0x00000A00, 0x800), "GWL_EXSTYLE = 0x00000A00  未知位 0x00000800");
}

// One set of facts is changed step by step and turned into lines again, so the order of the blocks
// matters. The flag given to ClassLines sets the width of addresses: 8 hex digits for false, 16
// for true.
TEST(WindowProperties, ClassLinesNameWhatTheNumbersMean) {
  spy::ClassFacts f;
  f.name = "Edit";
  f.atom = 0xC018;
  f.styles = CS_DBLCLKS | CS_PARENTDC;
  // Differs from the class procedure on the next line, which is what makes the subclassing line
  // say yes.
  f.window_procedure = 0x401000;
  f.class_procedure = 0x7FF01000;
  f.class_extra = 0;
  f.window_extra = 8;
  // Windows lets a class give a system colour's index plus one in place of a brush handle, and the
  // page shows it in that form.
  f.brush = COLOR_WINDOW + 1;
  f.cursor = 0x10003;
  const auto lines = spy::ClassLines(f, false);
  EXPECT_EQ(ValueOf(lines, "类原子"), "0xC018 (49176)");
  EXPECT_EQ(ValueOf(lines, "类样式"), "0x00000088  CS_DBLCLKS | CS_PARENTDC");
  EXPECT_EQ(ValueOf(lines, "窗口过程"), "0x00401000");
  EXPECT_EQ(ValueOf(lines, "子类化"), "是（窗口过程不是类的过程）");
  EXPECT_EQ(ValueOf(lines, "窗口额外字节"), "8");
  EXPECT_EQ(ValueOf(lines, "背景画刷"), "COLOR_WINDOW + 1");
  EXPECT_EQ(ValueOf(lines, "光标"), "0x00010003");
  // Icon and module were not filled in above: no icon reads as none, while an empty module name
  // reads as unreadable.
  EXPECT_EQ(ValueOf(lines, "图标"), "无");
  EXPECT_EQ(ValueOf(lines, "模块"), "无法读取");
  // Equal procedures turn the subclassing answer to no, and the flag below adds the note that the
  // address was read in the target process.
  f.class_procedure = f.window_procedure;
  f.procedures_from_inside = true;
  EXPECT_EQ(ValueOf(spy::ClassLines(f, true), "子类化"), "否");
  EXPECT_EQ(ValueOf(spy::ClassLines(f, true), "窗口过程"), "0x0000000000401000（在目标进程中读取）");
  // Without a window procedure there is nothing to compare, so the answer is that it can't be
  // told, even though the class procedure is known.
  f.window_procedure = 0;
  EXPECT_EQ(ValueOf(spy::ClassLines(f, false), "子类化"), "无法判断（系统不提供窗口过程）");

  // Zero is no brush, a value one above a system colour index is named, and the rest is shown as a
  // hex handle. COLOR_MENUBAR is the highest index, so its row tests the upper end.
  const struct {
    uint64_t brush;
    const char* text;
  } brushes[] = {{0, "无"},
                 {COLOR_BTNFACE + 1, "COLOR_BTNFACE + 1"},
                 {COLOR_MENUBAR + 1, "COLOR_MENUBAR + 1"},
                 {26, "0x0000001A"},  // 25 is no colour
                 {0x1A0B0044, "0x1A0B0044"}};
  for (const auto& b : brushes) EXPECT_EQ(spy::BrushText(b.brush, false), b.text) << b.brush;
}

TEST(WindowProperties, PropertyAndProcessLines) {
  const auto properties = spy::PropertyLines({{"名字", 0, 0x1234}, {"", 0xC123, 7}}, true);
  // Asserted, not just expected, because the lines below index both elements.
  ASSERT_EQ(properties.size(), 2u);
  EXPECT_EQ(properties[0].label, "名字");
  EXPECT_EQ(properties[0].value, "0x0000000000001234");
  // A property without a name is labelled by its atom in decimal: 0xC123 is 49443.
  EXPECT_EQ(properties[1].label, "#49443");

  spy::ProcessFacts p;
  p.process_id = 300;
  p.thread_id = 301;
  p.bits = 32;
  p.integrity = 0x2000;
  p.integrity_read = true;
  p.awareness = 2;
  p.window_dpi = 144;
  p.thread_windows = {{0x10074, "KorrinSpyTarget", "探测目标"}};
  const auto lines = spy::ProcessLines(p);
  EXPECT_EQ(ValueOf(lines, "进程 ID"), "300 (0x12C)");
  EXPECT_EQ(ValueOf(lines, "位数"), "32 位");
  // The facts above set neither a command line nor its read flag, so the page says it could not be
  // read.
  EXPECT_EQ(ValueOf(lines, "命令行"), "无法读取");
  EXPECT_EQ(ValueOf(lines, "完整性级别"), "中 (0x2000)");
  EXPECT_EQ(ValueOf(lines, "DPI 感知"), "每个显示器 DPI 感知");
  EXPECT_EQ(ValueOf(lines, "窗口 DPI"), "144");
  // The handle is shown in decimal: 0x10074 is 65652.
  EXPECT_EQ(ValueOf(lines, "同线程窗口"), "65652  KorrinSpyTarget  “探测目标”");
  EXPECT_EQ(spy::IntegrityText(0x3000), "高 (0x3000)");
  // A level that matches no named one still shows its number.
  EXPECT_EQ(spy::IntegrityText(0x1234), "其他 (0x1234)");
}

// Behaves just like DefWindowProcW but has another address, so the window keeps working while its
// procedure differs from its class's.
LRESULT CALLBACK Wrapped(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcW(hwnd, msg, wp, lp); }

// Windows of this process: what is read is what the test made.
TEST(WindowProperties, FactsReadOfAWindowAreItsOwn) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = DefWindowProcW;
  wc.cbWndExtra = 16;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = L"KorrinPropertiesTest";
  const ATOM atom = RegisterClassExW(&wc);
  ASSERT_TRUE(atom);
  // Created without WS_VISIBLE, so nothing appears on the screen during the test.
  HWND top = CreateWindowExW(WS_EX_TOOLWINDOW, L"KorrinPropertiesTest", L"属性", WS_POPUP, 0, 0, 100, 100, nullptr,
                             nullptr, wc.hInstance, nullptr);
  HWND edit =
      CreateWindowExW(0, L"Edit", L"", WS_CHILD | ES_READONLY, 0, 0, 50, 20, top, nullptr, wc.hInstance, nullptr);
  SetPropW(top, L"KorrinPropertiesTestValue", reinterpret_cast<HANDLE>(static_cast<INT_PTR>(0x55)));
  spy::WindowFacts facts = spy::ReadWindowFacts(top, L"");
  ASSERT_TRUE(facts.exists);
  // Only the requested bits are compared, since Windows may add styles of its own when it creates
  // a window.
  EXPECT_EQ(facts.style & WS_POPUP, static_cast<uint32_t>(WS_POPUP));
  EXPECT_EQ(facts.ex_style & WS_EX_TOOLWINDOW, static_cast<uint32_t>(WS_EX_TOOLWINDOW));
  EXPECT_EQ(facts.window_class.name, "KorrinPropertiesTest");
  EXPECT_EQ(facts.window_class.atom, atom);
  EXPECT_EQ(facts.window_class.styles, static_cast<uint32_t>(CS_DBLCLKS));
  EXPECT_EQ(facts.window_class.window_extra, 16);
  EXPECT_EQ(facts.window_class.brush, static_cast<uint64_t>(COLOR_BTNFACE + 1));
  // The baseline for the subclassing check further down: until then the window still uses its
  // class's procedure.
  EXPECT_EQ(facts.window_class.window_procedure, facts.window_class.class_procedure);
  EXPECT_NE(ui::Wide(facts.window_class.module).find(L"window_properties_test.exe"), std::wstring::npos)
      << facts.window_class.module;
  bool found = false;
  for (const spy::WindowProperty& p : facts.properties)
    found |= p.name == "KorrinPropertiesTestValue" && p.value == 0x55;
  EXPECT_TRUE(found);
  EXPECT_EQ(facts.process.process_id, GetCurrentProcessId());
  EXPECT_EQ(facts.process.thread_id, GetCurrentThreadId());
  EXPECT_EQ(facts.process.bits, sizeof(void*) == 8 ? 64 : 32);
  EXPECT_TRUE(facts.process.command_line_read);
  EXPECT_EQ(ui::Wide(facts.process.command_line), GetCommandLineW());
  // Reset before reuse; left true from the property search, it would hide a window missing from
  // the list.
  found = false;
  for (const spy::ThreadWindow& w : facts.process.thread_windows)
    found |= w.handle == static_cast<uint64_t>(reinterpret_cast<uintptr_t>(top)) && w.title == "属性";
  EXPECT_TRUE(found);

  // Subclassed: the window's procedure is no longer its class's.
  SetWindowLongPtrW(top, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Wrapped));
  // Facts are a snapshot, so they are read again after the procedure is replaced.
  facts = spy::ReadWindowFacts(top, L"");
  EXPECT_EQ(facts.window_class.window_procedure, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(Wrapped)));
  EXPECT_NE(facts.window_class.window_procedure, facts.window_class.class_procedure);

  // Changes carried out and read back.
  const spy::StyleName read_only{"ES_READONLY", ES_READONLY, ES_READONLY};
  // ApplyStyleChange returns the style the window has afterwards. It is checked here and is the
  // starting style of the next plan.
  uint32_t now = spy::ApplyStyleChange(
      edit, spy::PlanStyleChange(StyleKind::kWindow, "Edit", read_only, WS_CHILD | ES_READONLY, false), 1000);
  EXPECT_EQ(now & ES_READONLY, 0u);
  const spy::StyleName border{"WS_BORDER", WS_BORDER, WS_BORDER};
  now = spy::ApplyStyleChange(edit, spy::PlanStyleChange(StyleKind::kWindow, "Edit", border, now, true), 1000);
  EXPECT_EQ(now & WS_BORDER, static_cast<uint32_t>(WS_BORDER));
  // Planned from a style read before another bit changed: that bit stays.
  const spy::StyleChange stale = spy::PlanStyleChange(StyleKind::kWindow, "Edit", border, now, false);
  SetWindowLongPtrW(edit, GWL_STYLE, GetWindowLongPtrW(edit, GWL_STYLE) | ES_NUMBER);
  now = spy::ApplyStyleChange(edit, stale, 1000);
  // Both bits are masked together: the border must be gone and ES_NUMBER still there.
  EXPECT_EQ(now & (WS_BORDER | ES_NUMBER), static_cast<uint32_t>(ES_NUMBER));
  // Destroys the edit box too, as its child. The handle then names no window, and reading it must
  // report that instead of failing.
  DestroyWindow(top);
  EXPECT_FALSE(spy::ReadWindowFacts(top, L"").exists);
}

}  // namespace
