#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "test_forms.h"
#include "ui/dialogs.h"
#include "ui/dpi.h"
#include "ui/fault.h"
#include "ui/handle.h"
#include "ui/image.h"
#include "ui/menus.h"

using testing_forms::ResourcePicture;
using testing_forms::ShownForm;

namespace {

const ui::FormDef kTestForm{"窗口_测试", "测试窗口", 420, 320, false, RGB(236, 244, 252)};

// Controls are looked up by name, so the names have to be distinct. 按钮_第一页 and 按钮_第二页 lie in the
// same place on different pages. 标签_三行 and 标签_大字 hold the same text in two font sizes, for the
// test of the line pitch. Each kGroup begins a new set of radio buttons.
const ui::ControlDef kControls[] = {
    {ui::Kind::Edit, "编辑框_窗口_句柄", "", 8, 8, 120, 20},
    {ui::Kind::Label, "标签_说明", "", 140, 8, 120, 20, "窗口探测"},
    {ui::Kind::SkinButton, "超级按钮_甲", "", 8, 36, 80, 24, "甲"},
    {ui::Kind::SkinButton, "超级按钮_乙", "", 96, 36, 80, 24, "乙"},
    {ui::Kind::PictureButton, "图形按钮_关闭", "", 184, 36, 19, 17},
    {ui::Kind::CheckPictureButton, "图形按钮_选择框", "", 212, 36, 16, 16},
    {ui::Kind::TabControl, "选择夹1", "", 8, 70, 300, 110, "第一页\n第二页"},
    {ui::Kind::Button, "按钮_第一页", "选择夹1", 4, 4, 80, 22, "第一页的按钮", 0, 0},
    {ui::Kind::Button, "按钮_藏起", "选择夹1", 90, 4, 80, 22, "藏起", ui::kHidden, 0},
    {ui::Kind::Button, "按钮_第二页", "选择夹1", 4, 4, 80, 22, "第二页的按钮", 0, 1},
    {ui::Kind::RadioButton, "单选框_一甲", "", 8, 190, 60, 18, "一甲", ui::kGroup | ui::kChecked},
    {ui::Kind::RadioButton, "单选框_一乙", "", 70, 190, 60, 18, "一乙"},
    {ui::Kind::RadioButton, "单选框_二甲", "", 140, 190, 60, 18, "二甲", ui::kGroup | ui::kChecked},
    {ui::Kind::RadioButton, "单选框_二乙", "", 210, 190, 60, 18, "二乙"},
    {ui::Kind::ComboBox, "组合框_语言", "", 8, 214, 120, 20, "易语言\nvisual basic"},
    {ui::Kind::ListView, "超级列表框_记录", "", 140, 214, 200, 60, "序号:40\n数据:120"},
    {ui::Kind::Label, "标签_三行", "", 350, 8, 60, 80, "中\r\n\r\n中"},
    {ui::Kind::Label, "标签_大字", "", 350, 100, 60, 120, "中\r\n\r\n中", ui::kLargeText},
    {ui::Kind::PictureBox, "图片框_屏幕", "", 350, 230, 40, 30},
    {ui::Kind::StatusBar, "状态条_测试", "", 8, 280, 300, 20},
};

// googletest makes a new fixture for each test, so a test starts with an untouched form. Names
// passed to Hwnd must be in the table; an unknown one ends the program.
class ToolkitTest : public ::testing::Test {
 protected:
  ShownForm form{kTestForm, kControls};
  HWND Hwnd(const char* name) { return (*form)[name].hwnd(); }
};

TEST(Text, GbkLiteralsBecomeTheRightUnicode) {
  struct Case {
    std::string gbk;
    std::wstring wide;
  } cases[] = {{"", L""}, {"abc", L"abc"}, {"中文", L"\u4e2d\u6587"}, {"Tavel科技", L"Tavel\u79d1\u6280"},
               {" 交换↑↓", L" \u4ea4\u6362\u2191\u2193"}, {"信息：", L"\u4fe1\u606f\uff1a"}};
  for (const auto& c : cases) {
    EXPECT_EQ(ui::Wide(c.gbk), c.wide);
    EXPECT_EQ(ui::Gbk(c.wide), c.gbk);
  }
  // The literals themselves are GBK bytes, whatever the machine's code page.
  EXPECT_EQ(std::string("中"), std::string("\xD6\xD0"));
  RecordProperty("ansi_code_page", static_cast<int>(GetACP()));
}

TEST(Text, GbkWalksStepOverDoubleByteCharactersWhole) {
  // "中" is D6 D0, "狝" is AA 41: its second byte is an "A".
  const struct {
    const char* text;
    size_t max_bytes;
    const char* prefix;
  } prefixes[] = {{"ab中", 3, "ab"}, {"ab中", 4, "ab中"}, {"中文", 3, "中"}, {"abc", 10, "abc"}, {"中", 0, ""}};
  // A limit that falls inside a character leaves it out: 3 bytes of "中文" are 中 and half of 文, so
  // the prefix is 中.
  for (const auto& c : prefixes) EXPECT_EQ(ui::GbkPrefix(c.text, c.max_bytes), c.prefix) << c.text << " " << c.max_bytes;
  // The bytes are AA 41 41. Ignoring case, "a" matches 41, but the one at offset 1 belongs to 狝,
  // so the answer is 2.
  EXPECT_EQ(ui::GbkFind("狝A", "a", 0, true), 2u) << "a second byte never starts a match";
  EXPECT_EQ(ui::GbkFind("xABC", "abc", 0, false), std::string_view::npos);
  EXPECT_EQ(ui::GbkLowerAscii("狝AB中"), "狝ab中");
}

TEST(Text, SplitKeepsEmptyPiecesAndSpacesButNoTrailingPiece) {
  // A separator ends a piece, even an empty one, and what follows the last separator counts only
  // if it is not empty. So "a,b," gives a and b, "," gives one empty piece, and "" gives none.
  struct Case {
    const char* text;
    std::vector<std::string> pieces;
  } cases[] = {{"a,b,c", {"a", "b", "c"}}, {"a,,b", {"a", "", "b"}}, {"a,b,", {"a", "b"}},
               {"", {}},                   {",", {""}},              {" x, y", {" x", " y"}},
               {"中,文", {"中", "文"}}};
  for (const auto& c : cases) EXPECT_EQ(ui::Split(c.text, ','), c.pieces) << c.text;
  // "亅" is 0x81 0x7C: its second byte is a '|' that separates nothing.
  EXPECT_EQ(ui::Split("亅|a|亅亅", '|'), (std::vector<std::string>{"亅", "a", "亅亅"}));
}

TEST(Pictures, DecodeBmpGifAndJpegAndRejectGarbage) {
  struct Case {
    const wchar_t* resource;
    int width, height;
  } cases[] = {{L"SKIN_NORMAL", 80, 24}, {L"CLOSE_NORMAL", 19, 17}, {L"CHECK_ON", 16, 16}, {L"MAX_NORMAL", 19, 17}};
  for (const auto& c : cases) {
    ui::Picture picture = ResourcePicture(c.resource);
    ASSERT_FALSE(picture.empty()) << c.resource;
    EXPECT_EQ(picture.width(), c.width);
    EXPECT_EQ(picture.height(), c.height);
  }
  EXPECT_TRUE(ui::Picture().empty());
  EXPECT_TRUE(ui::Picture(ui::Bytes{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'}).empty());
  EXPECT_TRUE(ResourcePicture(L"CHECK_ON").SameBytes(ResourcePicture(L"CHECK_ON")));
  EXPECT_FALSE(ResourcePicture(L"CHECK_ON").SameBytes(ResourcePicture(L"CHECK_OFF")));
}

// A 2x1 GIF: a red pixel and a transparent one.
ui::Bytes RedAndClearGif() {
  const unsigned char gif[] = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0x80, 0, 0,  // screen, 2-colour table
                               0xFF, 0, 0, 0, 0, 0xFF,                                  // red, blue
                               0x21, 0xF9, 4, 1, 0, 0, 1, 0,                            // colour 1 is transparent
                               0x2C, 0, 0, 0, 0, 2, 0, 1, 0, 0,                         // the image
                               2, 2, 0x44, 0x0A, 0,                                     // clear, 0, 1, end
                               0x3B};
  return ui::Bytes(std::begin(gif), std::end(gif));
}

// Draws the picture on a green 8x4 canvas and reads the canvas back.
std::vector<COLORREF> DrawnOnGreen(const ui::Picture& picture, POINT origin, RECT place) {
  const int w = 8, h = 4;
  BITMAPINFO info{};
  // The negative height stores the rows from the top down, so pixel x, y is found at y * 8 + x.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  ui::Bitmap canvas(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  auto* pixels = static_cast<uint32_t*>(bits);
  std::fill(pixels, pixels + w * h, 0x0000FF00u);
  {
    // canvas is declared outside this block, so the DC is gone before the bitmap: GDI does not
    // delete a bitmap that is still selected into a DC.
    ui::MemoryDC dc(nullptr);
    dc.Select(canvas.get());
    SetViewportOrgEx(dc.get(), origin.x, origin.y, nullptr);
    picture.Draw(dc.get(), place.left, place.top, place.right - place.left, place.bottom - place.top);
  }
  // GDI may batch drawing calls; without the flush the bits read next could miss the picture.
  GdiFlush();
  std::vector<COLORREF> seen;
  // The canvas keeps red in bits 16 to 23 and a COLORREF keeps it in the lowest byte, so the
  // channels are put in the other order here.
  for (int i = 0; i < w * h; ++i) seen.push_back(RGB(pixels[i] >> 16 & 0xFF, pixels[i] >> 8 & 0xFF, pixels[i] & 0xFF));
  return seen;
}

TEST(Pictures, DrawAtTheirSizeOrStretchedWhereTheCallerSaysKeepingWhatIsBehindClearPixels) {
  const ui::Picture gif(RedAndClearGif());
  ASSERT_EQ(gif.width(), 2);
  ASSERT_EQ(gif.height(), 1);
  ui::Picture ahead(RedAndClearGif());
  ui::DecodeAhead({ahead, ahead});
  // The rectangles leave out their right and bottom edges. With the origin at 3, 1 and a place 4
  // wide and 2 high, the picture covers columns 3 to 6 and rows 1 to 2. Its left half, columns 3
  // and 4, is red, hence {3, 1, 5, 3}.
  struct Case {
    const char* what;
    const ui::Picture& picture;
    POINT origin;  // the canvas's viewport origin
    RECT place;    // where the picture is asked to go, in the canvas's coordinates
    RECT red;      // where it lands in device pixels: its left half red
  } const cases[] = {
      {"own size", gif, {0, 0}, {1, 1, 3, 2}, {1, 1, 2, 2}},
      {"stretched", gif, {0, 0}, {0, 0, 8, 4}, {0, 0, 4, 4}},
      {"under a moved origin", gif, {3, 1}, {0, 0, 4, 2}, {3, 1, 5, 3}},
      {"decoded ahead, drawn from a copy", ahead, {0, 0}, {2, 2, 6, 4}, {2, 2, 4, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<COLORREF> seen = DrawnOnGreen(ui::Picture(c.picture), c.origin, c.place);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 8; ++x) {
        const POINT p{x, y};
        EXPECT_EQ(seen[y * 8 + x], PtInRect(&c.red, p) ? RGB(255, 0, 0) : RGB(0, 255, 0)) << x << "," << y;
      }
  }
}

TEST_F(ToolkitTest, EveryControlCarriesItsNameForOtherProcesses) {
  for (const auto& def : kControls) {
    HWND hwnd = Hwnd(def.name);
    EXPECT_EQ(drive::NameOf(hwnd), ui::Wide(def.name));
    EXPECT_EQ(drive::Find(form->hwnd(), ui::Wide(def.name)), hwnd);
  }
  EXPECT_EQ(drive::NameOf(form->hwnd()), L"窗口_测试");
}

// Every flag a kind is said to honour is taken by a row of that kind, and
// shows in the window made of it.
TEST(FormFlags, EachKindTakesTheFlagsItHonours) {
  using ui::Kind;
  constexpr unsigned kEvery = ui::kHidden | ui::kDisabled | ui::kHandCursor;
  const ui::ControlDef rows[] = {
      {Kind::Edit, "编辑框_全", "", 8, 8, 120, 60, "",
       ui::kMultiLine | ui::kReadOnly | ui::kHScroll | ui::kCentered | ui::kWantAllKeys | ui::kNoTabStop},
      {Kind::ComboBox, "组合框_可写", "", 8, 70, 120, 20, "甲\n乙", ui::kEditable | ui::kNoTabStop},
      {Kind::RadioButton, "单选框_首", "", 8, 100, 80, 18, "首", ui::kGroup | ui::kChecked},
      {Kind::CheckBox, "选择框_勾", "", 100, 100, 80, 18, "勾", ui::kChecked | ui::kDisabled},
      {Kind::ListView, "超级列表框_勾", "", 140, 8, 120, 60, "列:60", ui::kCheckBoxes | ui::kNoTabStop},
      {Kind::PictureBox, "图片框_边", "", 270, 8, 40, 30, "", ui::kBorder | ui::kStretch | kEvery},
      {Kind::Label, "标签_大", "", 270, 40, 60, 20, "大", ui::kLargeText | ui::kCentered | kEvery},
      {Kind::Button, "按钮_不停", "", 8, 130, 80, 22, "不停", ui::kNoTabStop | kEvery},
      {Kind::SkinButton, "超级按钮_不停", "", 100, 130, 80, 22, "不停", ui::kNoTabStop | kEvery},
      {Kind::Button, "按钮_默认", "", 190, 130, 80, 22, "默认", ui::kDefault},
      {Kind::ListBox, "列表框_不停", "", 8, 160, 80, 40, "甲", ui::kNoTabStop | kEvery},
      {Kind::TreeView, "树型框_不停", "", 100, 160, 80, 40, "", ui::kNoTabStop | kEvery},
      {Kind::TabControl, "选择夹_不停", "", 190, 160, 80, 40, "一", ui::kNoTabStop | kEvery},
      {Kind::StatusBar, "状态条_藏", "", 8, 210, 80, 20, "", kEvery},
      {Kind::ProgressBar, "进度条_藏", "", 100, 210, 80, 20, "", kEvery},
      {Kind::GroupBox, "分组框_藏", "", 190, 210, 80, 20, "", kEvery},
      {Kind::PictureButton, "图形按钮_藏", "", 280, 210, 19, 17, "", kEvery},
      {Kind::CheckPictureButton, "图形按钮_选择框_藏", "", 300, 210, 16, 16, "", kEvery},
  };
  ShownForm form(kTestForm, rows);
  auto style = [&](const char* name) { return static_cast<DWORD>(GetWindowLongPtrW((*form)[name].hwnd(), GWL_STYLE)); };
  const DWORD edit = style("编辑框_全");
  EXPECT_EQ(edit & (ES_MULTILINE | ES_READONLY | WS_HSCROLL | ES_CENTER),
            static_cast<DWORD>(ES_MULTILINE | ES_READONLY | WS_HSCROLL | ES_CENTER));
  EXPECT_TRUE(form->get<ui::Edit>("编辑框_全").want_all_keys);
  EXPECT_EQ(style("组合框_可写") & 3u, static_cast<DWORD>(CBS_DROPDOWN));
  EXPECT_TRUE(style("单选框_首") & WS_GROUP);
  EXPECT_EQ(SendMessageW((*form)["单选框_首"].hwnd(), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageW((*form)["选择框_勾"].hwnd(), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_FALSE(IsWindowEnabled((*form)["选择框_勾"].hwnd()));
  EXPECT_TRUE(SendMessageW((*form)["超级列表框_勾"].hwnd(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_CHECKBOXES);
  EXPECT_TRUE(style("图片框_边") & WS_BORDER);
  EXPECT_TRUE(form->get<ui::PictureBox>("图片框_边").stretch);
  EXPECT_TRUE(form->get<ui::Label>("标签_大").large);
  EXPECT_TRUE(form->get<ui::Label>("标签_大").centred);
  EXPECT_EQ(style("按钮_默认") & BS_TYPEMASK, static_cast<DWORD>(BS_DEFPUSHBUTTON));
  EXPECT_EQ(style("按钮_不停") & BS_TYPEMASK, static_cast<DWORD>(BS_PUSHBUTTON));
  EXPECT_EQ(form->default_button(), &(*form)["按钮_默认"]);
  for (const ui::ControlDef& row : rows) {
    const DWORD s = style(row.name);
    const HCURSOR cursor = (*form)[row.name].cursor;
    if (row.flags & ui::kNoTabStop) {
      EXPECT_FALSE(s & WS_TABSTOP) << row.name;
    }
    EXPECT_EQ((s & WS_VISIBLE) == 0, (row.flags & ui::kHidden) != 0) << row.name;
    EXPECT_EQ((s & WS_DISABLED) != 0, (row.flags & ui::kDisabled) != 0) << row.name;
    EXPECT_EQ(cursor == LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_HAND)), (row.flags & ui::kHandCursor) != 0)
        << row.name;
  }
}

TEST_F(ToolkitTest, ChineseTextsReachWindowsAsUnicodeOnAnyCodePage) {
  EXPECT_EQ(drive::Text(Hwnd("标签_说明")), L"窗口探测");
  EXPECT_EQ(drive::Text(form->hwnd()), L"测试窗口");
  (*form)["编辑框_窗口_句柄"].set_text("消息操作");
  EXPECT_EQ(drive::Text(Hwnd("编辑框_窗口_句柄")), L"消息操作");
  drive::SetText(Hwnd("编辑框_窗口_句柄"), L"代码生成");
  EXPECT_EQ((*form)["编辑框_窗口_句柄"].text(), "代码生成");
  EXPECT_EQ(drive::ComboItem(Hwnd("组合框_语言"), 0), L"易语言");
}

TEST_F(ToolkitTest, EditChangesRaiseTheChangedEvent) {
  std::vector<std::string> seen;
  (*form)["编辑框_窗口_句柄"].events.changed = [&](ui::Control& c) { seen.push_back(c.text()); };
  drive::SetText(Hwnd("编辑框_窗口_句柄"), L"255");
  ASSERT_FALSE(seen.empty());
  // One SetText may raise several events; only the last is held to the full text.
  EXPECT_EQ(seen.back(), "255");
}

TEST_F(ToolkitTest, TabPagesShowOnlyTheSelectedPagesControls) {
  auto& tab = form->get<ui::TabControl>("选择夹1");
  EXPECT_TRUE((*form)["按钮_第一页"].visible());
  EXPECT_FALSE((*form)["按钮_第二页"].visible());
  EXPECT_FALSE((*form)["按钮_藏起"].visible());
  int changes = 0;
  tab.events.changed = [&](ui::Control&) { ++changes; };
  drive::SelectTab(tab.hwnd(), 1);
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE((*form)["按钮_第一页"].visible());
  EXPECT_TRUE((*form)["按钮_第二页"].visible());
  // Selecting by code has to switch the pages just as selecting through the tab bar does.
  tab.Select(0);
  EXPECT_TRUE((*form)["按钮_第一页"].visible());
  EXPECT_FALSE((*form)["按钮_藏起"].visible()) << "a hidden control stays hidden when its page shows";
  // Page controls sit inside the page area, below the tabs.
  RECT r = drive::RectInParent(Hwnd("按钮_第一页"));
  // The 4 is the offset the table gives the button, counted from the corner of the page area and
  // not of the tab control.
  EXPECT_EQ(r.left, tab.page_origin().x + 4);
  EXPECT_EQ(r.top, tab.page_origin().y + 4);
}

TEST_F(ToolkitTest, RealClicksRunTheHandlerWithTheRaisingControl) {
  auto& a = (*form)["超级按钮_甲"];
  auto& b = (*form)["超级按钮_乙"];
  a.tag = "1";
  b.tag = "2";
  std::vector<std::string> tags;
  a.events.clicked = [&](ui::Control& sender) { tags.push_back(sender.tag); };
  // b gets no handler of its own and runs a's, but the sender stays b: the tags come out as 1 and
  // 2, not 1 and 1.
  b.RedirectTo(&a);
  drive::Click(a.hwnd());
  drive::Click(b.hwnd());
  EXPECT_EQ(tags, (std::vector<std::string>{"1", "2"}));
}

TEST_F(ToolkitTest, SkinButtonIsHotUnderTheMouseAndCopiesEverything) {
  auto& button = form->get<ui::SkinButton>("超级按钮_甲");
  button.normal_picture = ResourcePicture(L"SKIN_NORMAL");
  button.hot_picture = ResourcePicture(L"SKIN_HOT");
  button.normal_text_colour = RGB(54, 110, 156);
  button.hot_text_colour = RGB(255, 0, 0);
  button.tag = "7";
  int clicks = 0;
  button.events.clicked = [&](ui::Control&) { ++clicks; };

  drive::MoveMouseTo(button.hwnd());
  EXPECT_TRUE(drive::WaitUntil([&] { return button.is_hot(); }, 2000));
  drive::MoveMouseTo(Hwnd("标签_说明"));
  EXPECT_TRUE(drive::WaitUntil([&] { return !button.is_hot(); }, 2000));

  auto* copy = static_cast<ui::SkinButton*>(button.Copy());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name(), button.name());
  EXPECT_EQ(drive::NameOf(copy->hwnd()), L"超级按钮_甲");
  EXPECT_EQ(copy->text(), "甲");
  EXPECT_EQ(copy->tag, "7");
  EXPECT_TRUE(copy->normal_picture.SameBytes(button.normal_picture));
  EXPECT_TRUE(copy->hot_picture.SameBytes(button.hot_picture));
  EXPECT_EQ(copy->hot_text_colour, RGB(255, 0, 0));
  EXPECT_EQ(GetParent(copy->hwnd()), GetParent(button.hwnd()));
  // Moves the copy so that the click cannot land on the original. The count of 1 then shows that
  // the handler was copied along with the pictures and colours.
  copy->set_left(300);
  drive::Click(copy->hwnd());
  EXPECT_EQ(clicks, 1);
}

TEST_F(ToolkitTest, CheckPictureButtonIsOnExactlyWhileItShowsTheOnPictures) {
  auto& check = form->get<ui::CheckPictureButton>("图形按钮_选择框");
  check.SetCheckPictures(ResourcePicture(L"CHECK_OFF"), ResourcePicture(L"CHECK_OFF_HOT"),
                         ResourcePicture(L"CHECK_ON"), ResourcePicture(L"CHECK_ON_HOT"));
  std::vector<bool> states;
  // Records the state at the moment the handler runs, not after the click has ended.
  check.events.clicked = [&](ui::Control& c) { states.push_back(static_cast<ui::CheckPictureButton&>(c).on()); };
  EXPECT_FALSE(check.on());
  drive::Click(check.hwnd());
  EXPECT_TRUE(check.on());
  EXPECT_TRUE(check.normal_picture.SameBytes(check.on_normal));
  EXPECT_TRUE(check.hot_picture.SameBytes(check.on_hot));
  drive::Click(check.hwnd());
  EXPECT_FALSE(check.on());
  EXPECT_TRUE(check.normal_picture.SameBytes(check.off_normal));
  EXPECT_EQ(states, (std::vector<bool>{true, false})) << "the pictures swap before the handler runs";
}

TEST_F(ToolkitTest, PictureButtonShowsItsDisabledPictureWhileDisabled) {
  auto& button = form->get<ui::PictureButton>("图形按钮_关闭");
  // Blue while enabled, red while disabled.
  button.SetPictures(ResourcePicture(L"CLOSE_NORMAL"), ResourcePicture(L"CLOSE_NORMAL"),
                     ResourcePicture(L"CLOSE_PRESSED"), ResourcePicture(L"CLOSE_HOT"));
  const auto pixel = [&] { return drive::ScreenPixel(button.hwnd(), 2, 8); };
  EXPECT_TRUE(drive::WaitUntil([&] { return GetBValue(pixel()) > GetRValue(pixel()); })) << std::hex << pixel();
  button.Enable(false);
  EXPECT_TRUE(drive::WaitUntil([&] { return GetRValue(pixel()) > GetBValue(pixel()); })) << std::hex << pixel();
  int clicks = 0;
  button.events.clicked = [&](ui::Control&) { ++clicks; };
  drive::Click(button.hwnd());
  // A click on another button after it, handled: so is the first one.
  bool marker = false;
  (*form)["超级按钮_甲"].events.clicked = [&](ui::Control&) { marker = true; };
  ASSERT_TRUE(drive::InputMarkerArrived(button.hwnd(), Hwnd("超级按钮_甲"), [&] { drive::Click(Hwnd("超级按钮_甲")); },
                                        [&] { return marker; }));
  EXPECT_EQ(clicks, 0);
}

// Where each line of a label's text begins: the first row with ink after at
// least eight rows without (a glyph's own strokes leave smaller gaps).
std::vector<int> InkLineTops(HWND label) {
  RECT r;
  GetClientRect(label, &r);
  // Takes the top right pixel as the background, so the text must not reach that corner.
  const COLORREF paper = drive::ScreenPixel(label, r.right - 1, 0);
  std::vector<int> tops;
  // Starts at the limit so that ink in the very first row counts as the top of a line.
  int blank = 8;
  for (int y = 0; y < r.bottom; ++y) {
    bool ink = false;
    for (int x = 0; x < r.right && !ink; ++x) ink = drive::ScreenPixel(label, x, y) != paper;
    // With ink in rows 2 to 12 and again from row 26, blank has reached 13 at row 26, so the tops
    // are 2 and 26. A gap of three rows inside a character adds nothing.
    if (ink && blank >= 8) tops.push_back(y);
    blank = ink ? 0 : blank + 1;
  }
  return tops;
}

TEST_F(ToolkitTest, LabelLinesSitOneEmApartWhateverTheFontsLineHeight) {
  // Forms place boxes beside such labels at the design font's line pitch.
  const std::vector<int> small = InkLineTops(Hwnd("标签_三行"));
  // The text is 中, an empty line and 中. The empty line leaves no ink, so two tops are found, two
  // lines apart: 24 pixels at 12 to a line, and 32 at 16 for the large font.
  ASSERT_EQ(small.size(), 2u);
  EXPECT_EQ(small[1] - small[0], 24);
  const std::vector<int> large = InkLineTops(Hwnd("标签_大字"));
  ASSERT_EQ(large.size(), 2u);
  EXPECT_EQ(large[1] - large[0], 32);
}

TEST_F(ToolkitTest, RadioGroupsAreIndependent) {
  // 一甲 and 二甲 start out checked. The click has to clear 一甲 but leave 二甲, because the kGroup flag
  // on 二甲 begins a new group.
  drive::Click(Hwnd("单选框_一乙"));
  EXPECT_TRUE(form->get<ui::Button>("单选框_一乙").checked());
  EXPECT_FALSE(form->get<ui::Button>("单选框_一甲").checked());
  EXPECT_TRUE(form->get<ui::Button>("单选框_二甲").checked());
}

TEST_F(ToolkitTest, ListsTakeTheirItemsAndColumnsFromTheTable) {
  auto& combo = form->get<ui::ComboBox>("组合框_语言");
  EXPECT_EQ(combo.count(), 2);
  EXPECT_EQ(combo.item(1), "visual basic");
  int changes = 0;
  combo.events.changed = [&](ui::Control&) { ++changes; };
  drive::SelectComboItem(combo.hwnd(), 1);
  EXPECT_EQ(combo.selection(), 1);
  EXPECT_EQ(changes, 1);

  auto& list = form->get<ui::ListView>("超级列表框_记录");
  list.AddRow({"1", "发送"});
  list.AddRow({"2", "接收"});
  EXPECT_EQ(drive::ListCount(list.hwnd()), 2);
  EXPECT_EQ(drive::ListViewCell(list.hwnd(), 1, 1), L"接收");
  int selected = 0;
  list.events.changed = [&](ui::Control&) { ++selected; };
  drive::SelectListItem(list.hwnd(), 1);
  EXPECT_EQ(list.selection(), 1);
  EXPECT_EQ(selected, 1);
}

TEST_F(ToolkitTest, AMoveToAMonitorOfAnotherDpiScalesEveryControlAndTakesTheSuggestedPlace) {
  // As the system tells a window dragged from a 100% monitor onto a 150% one.
  std::vector<RECT> before;
  for (const auto& def : kControls) before.push_back(drive::RectInParent(Hwnd(def.name)));
  auto& list = form->get<ui::ListView>("超级列表框_记录");
  const int column = ListView_GetColumnWidth(list.hwnd(), 0);
  auto& status = form->get<ui::StatusBar>("状态条_测试");
  status.SetParts({60, 120, -1});
  // A picture of the screen keeps its pixels: it moves, but keeps its size.
  form->get<ui::PictureBox>("图片框_屏幕").actual_pixels = true;
  auto& tab = form->get<ui::TabControl>("选择夹1");
  const POINT page_before = tab.page_origin();
  const RECT suggested{100, 80, 100 + form->width() * 3 / 2, 80 + form->height() * 3 / 2};
  SendMessageW(form->hwnd(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  // A tab page's controls keep their place on the page, whose corner lies
  // below the tabs in the new font.
  const POINT page_after = tab.page_origin();
  for (size_t i = 0; i < std::size(kControls); ++i) {
    SCOPED_TRACE(kControls[i].name);
    const RECT after = drive::RectInParent(Hwnd(kControls[i].name));
    const bool on_page = std::string(kControls[i].parent) == "选择夹1";
    const POINT from = on_page ? page_before : POINT{0, 0}, to = on_page ? page_after : POINT{0, 0};
    EXPECT_NEAR(after.left - to.x, (before[i].left - from.x) * 3 / 2, 1);
    EXPECT_NEAR(after.top - to.y, (before[i].top - from.y) * 3 / 2, 1);
    if (kControls[i].kind == ui::Kind::PictureBox) {
      EXPECT_EQ(after.right - after.left, before[i].right - before[i].left);
      EXPECT_EQ(after.bottom - after.top, before[i].bottom - before[i].top);
      continue;
    }
    EXPECT_NEAR(after.right - after.left, (before[i].right - before[i].left) * 3 / 2, 1);
    // A combo box is as high as its font makes its selection field.
    if (kControls[i].kind != ui::Kind::ComboBox) {
      EXPECT_NEAR(after.bottom - after.top, (before[i].bottom - before[i].top) * 3 / 2, 1);
    }
  }
  EXPECT_EQ(drive::Ask(Hwnd("编辑框_窗口_句柄"), WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(ui::DefaultFont(144)));
  EXPECT_NEAR(ListView_GetColumnWidth(list.hwnd(), 0), column * 3 / 2, 1);
  int edges[3] = {};
  ASSERT_EQ(SendMessageW(status.hwnd(), SB_GETPARTS, 3, reinterpret_cast<LPARAM>(edges)), 3);
  EXPECT_EQ(edges[0], 90);
  EXPECT_EQ(edges[1], 270);
  EXPECT_EQ(edges[2], -1);
  const RECT now = drive::ScreenRect(form->hwnd());
  EXPECT_TRUE(EqualRect(&now, &suggested)) << now.left << "," << now.top << " " << now.right << "," << now.bottom;
}

// Moved between a 100% and a 150% monitor ten times over, every control is
// at its designed place and size at the DPI it is on, to the pixel (edges
// rounded once from the table), as on the first move: placed from the
// design, never from the pixels of the move before, which would drift.
TEST_F(ToolkitTest, MovesBackAndForthBetweenDpisPlaceEveryControlFromItsDesign) {
  auto& tab = form->get<ui::TabControl>("选择夹1");
  RECT place = drive::ScreenRect(form->hwnd());
  for (int move = 1; move <= 20; ++move) {
    const int dpi = move % 2 ? 144 : 96;
    SCOPED_TRACE("move " + std::to_string(move) + " to " + std::to_string(dpi) + " DPI");
    const int w = ui::Scale(kTestForm.width, dpi), h = ui::Scale(kTestForm.height, dpi);
    const RECT suggested{place.left, place.top, place.left + w, place.top + h};
    SendMessageW(form->hwnd(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(form->dpi(), dpi);
    const POINT page = tab.page_origin();
    for (const ui::ControlDef& def : kControls) {
      SCOPED_TRACE(def.name);
      const bool on_page = def.parent && std::string(def.parent) == "选择夹1";
      const int x = ui::Scale(def.x, dpi) + (on_page ? page.x : 0), y = ui::Scale(def.y, dpi) + (on_page ? page.y : 0);
      const int right = ui::Scale(def.x + def.w, dpi) + (on_page ? page.x : 0);
      const int bottom = ui::Scale(def.y + def.h, dpi) + (on_page ? page.y : 0);
      const RECT r = drive::RectInParent(Hwnd(def.name));
      EXPECT_NEAR(r.left, x, 1);
      EXPECT_NEAR(r.top, y, 1);
      EXPECT_NEAR(r.right, right, 1);
      // A combo box is as high as its font makes its selection field.
      if (def.kind != ui::Kind::ComboBox) {
        EXPECT_NEAR(r.bottom, bottom, 1);
      }
    }
    EXPECT_EQ(drive::Ask(Hwnd("编辑框_窗口_句柄"), WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(ui::DefaultFont(dpi)));
  }
}

TEST(Menus, AreRealWin32MenusWithTheirTexts) {
  // The item with the empty text takes up a position too, so the submenu built from the nested
  // items is found at 2.
  std::vector<ui::MenuItem> items = {{"Url加密", 1, {}}, {"", 0, {}}, {"繁体", 0, {{"简→繁", 2, {}}, {"繁→简", 3, {}}}}};
  HMENU menu = ui::BuildMenu(items, true);
  ASSERT_TRUE(IsMenu(menu));
  EXPECT_EQ(GetMenuItemCount(menu), 3);
  wchar_t text[64];
  GetMenuStringW(menu, 0, text, 64, MF_BYPOSITION);
  EXPECT_STREQ(text, L"Url加密");
  EXPECT_EQ(GetMenuItemID(menu, 0), 1u);
  HMENU sub = GetSubMenu(menu, 2);
  ASSERT_TRUE(IsMenu(sub));
  GetMenuStringW(sub, 1, text, 64, MF_BYPOSITION);
  EXPECT_STREQ(text, L"繁→简");
  EXPECT_EQ(GetMenuItemID(sub, 1), 3u);
  DestroyMenu(menu);
}

}  // namespace

namespace {

// Runs the window's messages until the condition holds or a second passes.
bool PumpUntil(const std::function<bool()>& done) {
  const ULONGLONG start = GetTickCount64();
  while (!done() && GetTickCount64() - start < 1000) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    // Waits for a message, but at most 10 ms, so the condition is also looked at again when a
    // worker thread changes something without sending one.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return done();
}

TEST_F(ToolkitTest, BackgroundWorkHandsItsResultsToTheWindowsThreadInTheOrderTheyEnd) {
  const DWORD window_thread = GetCurrentThreadId();
  // The event forces the order: slow starts first but waits until quick's result has been applied.
  // Both must therefore run at the same time. One after the other, slow would hold quick up for
  // its whole wait of 5 seconds, longer than PumpUntil goes on.
  HANDLE release_first = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::vector<std::string> applied;
  bool on_window_thread = true;
  DWORD worker_thread = 0;
  form->RunInBackground(
      [release_first, &worker_thread] {
        worker_thread = GetCurrentThreadId();
        WaitForSingleObject(release_first, 5000);
        return std::string("slow");
      },
      [&](const std::string& r) {
        on_window_thread = on_window_thread && GetCurrentThreadId() == window_thread;
        applied.push_back(r);
      });
  form->RunInBackground([] { return std::string("quick"); },
                        [&](const std::string& r) {
                          on_window_thread = on_window_thread && GetCurrentThreadId() == window_thread;
                          applied.push_back(r);
                          SetEvent(release_first);
                        });
  ASSERT_TRUE(PumpUntil([&] { return applied.size() == 2; }));
  EXPECT_EQ(applied, (std::vector<std::string>{"quick", "slow"}));
  EXPECT_TRUE(on_window_thread);
  EXPECT_NE(worker_thread, window_thread);
  CloseHandle(release_first);
}

TEST_F(ToolkitTest, ResultsArrivingAfterTheWindowIsGoneAreDropped) {
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE worker = nullptr;  // the job's thread, opened by the job itself
  HANDLE started = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  bool applied = false;
  {
    ShownForm doomed{kTestForm, kControls};
    doomed->RunInBackground(
        [release, started, &worker] {
          worker = OpenThread(SYNCHRONIZE, FALSE, GetCurrentThreadId());
          SetEvent(started);
          WaitForSingleObject(release, 5000);
          return 1;
        },
        [&applied](int) { applied = true; });
    ASSERT_EQ(WaitForSingleObject(started, 5000), WAIT_OBJECT_0);
  }  // the window goes here
  SetEvent(release);
  // The job's thread hands the result over before it ends: once it has
  // ended, whatever it posted to this thread is here to be handled.
  ASSERT_TRUE(worker);
  ASSERT_EQ(WaitForSingleObject(worker, 5000), WAIT_OBJECT_0);
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  EXPECT_FALSE(applied);
  CloseHandle(worker);
  CloseHandle(release);
  CloseHandle(started);
}

TEST_F(ToolkitTest, WorkInSlicesRunsInOrderAndLetsInputAndTimersThrough) {
  // Two pieces of work of many steps each; a timer set meanwhile fires
  // before they are done, though each step queues the next at once.
  std::vector<int> order;
  int a = 0, b = 0;
  // A function does one step and returns true while more are left: ++a < 100 gives 100 steps and
  // ++b < 3 gives 3, 103 together. The Sleep stretches the first work to about 100 ms or more,
  // some ten periods of the timer below.
  form->RunInSlices([&] {
    Sleep(1);
    order.push_back(1);
    return ++a < 100;
  });
  form->RunInSlices([&] {
    order.push_back(2);
    return ++b < 3;
  });
  int ticks_before_done = 0;
  form->on_timer = [&](UINT_PTR) {
    // Windows hands out WM_TIMER only when no posted message is waiting, so slices that queued the
    // next one without a gap would starve the timer.
    if (b < 3) ++ticks_before_done;
  };
  SetTimer(form->hwnd(), 1, 10, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return b == 3; }));
  KillTimer(form->hwnd(), 1);
  ASSERT_EQ(order.size(), 103u);
  // The second work gets no step until the first has returned false, so order holds a hundred 1s
  // and then three 2s.
  for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], i < 100 ? 1 : 2) << i;
  EXPECT_GT(ticks_before_done, 0) << "the window's timer ran while the slices went on";
}

}  // namespace

namespace {

// A misspelt control name is a fault of the program: in every build it ends
// the program at once and says which name it looked for, never a crash later
// on a null control or a handler silently lost.
void UseMisspeltName() {
  // The name used below ends in 炳 where the table has 柄, so the lookup has to fail before set_text
  // can run.
  ShownForm form{kTestForm, kControls};
  (*form)["编辑框_窗口_句炳"].set_text("x");
}

TEST(FormDeathTest, AMisspeltControlNameEndsTheProgramNamingIt) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  // The first argument runs in a child process, whose exit code must be 3 and whose error output
  // must match the pattern. The threadsafe style starts that child by running the test program
  // anew, not by carrying on from the state of this one.
  EXPECT_EXIT(UseMisspeltName(), ::testing::ExitedWithCode(3),
              "no control named \"编辑框_窗口_句炳\" in the form \"窗口_测试\"");
}

// An exception escaping a handler is a fault too: it ends the program,
// naming the control, instead of being swallowed while the program goes on.
void ClickAButtonWhoseHandlerThrows() {
  ShownForm form{kTestForm, kControls};
  (*form)["超级按钮_甲"].events.clicked = [](ui::Control&) { throw std::runtime_error("the handler broke"); };
  // Sent, not posted, so the handler runs inside this call and needs no message loop.
  SendMessageW((*form)["超级按钮_甲"].hwnd(), BM_CLICK, 0, 0);
  ui::ShowMessage(nullptr, "unreachable: the program goes on after the failed handler");
}

TEST(FormDeathTest, AnExceptionEscapingAHandlerEndsTheProgramNamingTheControl) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  EXPECT_EXIT(ClickAButtonWhoseHandlerThrows(), ::testing::ExitedWithCode(3),
              "a handler of the control \"超级按钮_甲\" failed on message \\d+: the handler broke");
}

// The other places the system calls our code are guarded the same way: an
// exception escaping them ends the program saying where, instead of
// unwinding through the system's code or ending it through std::terminate
// with nothing said.
void AWorkerJobThatThrows() {
  ShownForm form{kTestForm, kControls};
  form->RunInBackground([]() -> int { throw std::runtime_error("the job broke"); }, [](int) {});
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
}

void AComboFieldKeyHandlerThatThrows() {
  static const ui::ControlDef rows[] = {
      {ui::Kind::ComboBox, "组合框_可写", "", 8, 8, 120, 20, "甲\n乙", ui::kEditable}};
  ShownForm form{kTestForm, rows};
  auto& combo = form->get<ui::ComboBox>("组合框_可写");
  combo.events.key_down = [](ui::Control&, ui::KeyEvent&) { throw std::runtime_error("the key broke"); };
  SendMessageW(GetWindow(combo.hwnd(), GW_CHILD), WM_KEYDOWN, 'A', 0);
  ui::ShowMessage(nullptr, "unreachable: the program goes on after the failed handler");
}

void AGuardedBodyOutOfMemory() {
  ui::Guarded("a body of the test", [] { throw std::bad_alloc(); });
}

TEST(FormDeathTest, AnExceptionEscapingAWorkerOrASubclassOrAnyGuardedPlaceEndsTheProgramSayingWhere) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  EXPECT_EXIT(AWorkerJobThatThrows(), ::testing::ExitedWithCode(3), "a worker's job failed: the job broke");
  EXPECT_EXIT(AComboFieldKeyHandlerThatThrows(), ::testing::ExitedWithCode(3),
              "a handler of a combo box's field failed: the key broke");
  EXPECT_EXIT(AGuardedBodyOutOfMemory(), ::testing::ExitedWithCode(3), "a body of the test failed: .*bad_alloc");
}

// A flag on a kind that ignores it would be silently nothing: the row is a
// fault of the table, found when the form is built, as a misspelt name is.
TEST(FormDeathTest, ARowWithAFlagItsKindIgnoresEndsTheProgramNamingTheRow) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  const struct {
    ui::ControlDef row;
    const char* message;
  } cases[] = {
      {{ui::Kind::Label, "标签_勾选", "", 8, 8, 120, 20, "勾选", ui::kChecked},
       "the row \"标签_勾选\" of the form \"窗口_测试\" sets kChecked, which Kind::Label ignores"},
      {{ui::Kind::Edit, "编辑框_成组", "", 8, 8, 120, 20, "", ui::kMultiLine | ui::kGroup | ui::kStretch},
       "the row \"编辑框_成组\" of the form \"窗口_测试\" sets kGroup \\| kStretch, which Kind::Edit ignores"},
      {{ui::Kind::CheckBox, "选择框_不停", "", 8, 8, 120, 20, "不停", ui::kNoTabStop | ui::kGroup},
       "the row \"选择框_不停\" of the form \"窗口_测试\" sets kGroup, which Kind::CheckBox ignores"},
      // The system makes a group's checked radio button its tab stop.
      {{ui::Kind::RadioButton, "单选框_不停", "", 8, 8, 120, 20, "不停", ui::kGroup | ui::kNoTabStop},
       "sets kNoTabStop, which Kind::RadioButton ignores"},
      {{ui::Kind::PictureBox, "图片框_不停", "", 8, 8, 40, 30, "", ui::kNoTabStop},
       "sets kNoTabStop, which Kind::PictureBox ignores"},
      {{ui::Kind::WebBrowser, "超文本浏览框_手", "", 8, 8, 40, 30, "", ui::kHandCursor},
       "sets kHandCursor, which Kind::WebBrowser ignores"},
      // Enter presses a push button; a check box's state it does not change.
      {{ui::Kind::CheckBox, "选择框_默认", "", 8, 8, 120, 20, "默认", ui::kDefault},
       "sets kDefault, which Kind::CheckBox ignores"},
      {{ui::Kind::Button, "按钮_未知", "", 8, 8, 80, 22, "未知", 1u << 20},
       "the row \"按钮_未知\" of the form \"窗口_测试\" sets 0x100000, which Kind::Button ignores"},
  };
  for (const auto& c : cases) {
    const ui::ControlDef rows[] = {{ui::Kind::Label, "标签_先", "", 8, 40, 120, 20, "先"}, c.row};
    EXPECT_EXIT({ ShownForm form(kTestForm, rows); }, ::testing::ExitedWithCode(3), c.message) << c.row.name;
  }
  // Added to a form after it was built, as pages that make controls at run
  // time do.
  EXPECT_EXIT(
      {
        ShownForm form(kTestForm, kControls);
        form->Add({ui::Kind::ComboBox, "组合框_多行", "", 8, 8, 120, 20, "甲\n乙", ui::kMultiLine});
      },
      ::testing::ExitedWithCode(3),
      "the row \"组合框_多行\" of the form \"窗口_测试\" sets kMultiLine, which Kind::ComboBox ignores");
}

TEST(FormDeathTest, AControlWhoseParentIsMissingEndsTheProgramNamingTheParent) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  // The parent's name is in no row, so building the form has to fail by itself; the statement
  // below does nothing else.
  const ui::ControlDef orphan[] = {{ui::Kind::Edit, "编辑框_孤儿", "分组框_没有", 8, 8, 120, 20}};
  EXPECT_EXIT({ ShownForm form(kTestForm, orphan); }, ::testing::ExitedWithCode(3),
              "no control named \"分组框_没有\" in the form \"窗口_测试\"");
}

}  // namespace
