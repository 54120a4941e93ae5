// What a user sees of the real programs, page by page: every visible
// control lies wholly inside its window and inside the client area of every
// window it lies in, and every caption fits its control in the font the
// control draws with. Korrin is walked with real clicks (so a page a user
// cannot reach fails too), its spy's properties window and message log
// included, then sievo's window and the updater's; each at 96, 120 and 144
// DPI (100%, 125% and 150%: the prefix's LogPixels, which Wine reads when a
// program starts), in the Chinese and the Western locale.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <set>
#include <sstream>

#include "core/update_command.h"
#include "testsupport/driver.h"
#include "testsupport/korrin.h"
#include "testsupport/http_server.h"
#include "testsupport/tour.h"
#include "tests/spy_picking.h"
#include "ui/form.h"
#include "ui/text.h"

namespace {

// The programs' fonts: SimSun (宋体) of 12 and 16 pixels in the GB2312
// character set, asked for as the programs ask for them, so that this
// process gets the face the programs get.
HFONT SongFont(int pixels) {
  return CreateFontW(-pixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"宋体");
}

// A designed (96-DPI) length at that DPI, as the programs scale it.
int Scaled(int designed, int dpi) { return MulDiv(designed, dpi, 96); }

class Measure {
 public:
  explicit Measure(int dpi = 96)
      : dc_(CreateCompatibleDC(nullptr)),
        normal_(SongFont(ui::FontPixels(12, dpi))),
        large_(SongFont(ui::FontPixels(16, dpi))) {}
  ~Measure() {
    DeleteDC(dc_);
    DeleteObject(normal_);
    DeleteObject(large_);
  }
  Measure(const Measure&) = delete;
  Measure& operator=(const Measure&) = delete;

  void Use(bool large) { SelectObject(dc_, large ? large_ : normal_); }
  SIZE Extent(const std::wstring& text) const {
    SIZE size{};
    GetTextExtentPoint32W(dc_, text.c_str(), static_cast<int>(text.size()), &size);
    return size;
  }
  // The rectangle a text wraps into at that width, as the labels draw it.
  RECT Wrapped(const std::wstring& text, int width) const {
    RECT r{0, 0, width, 0};
    DrawTextW(dc_, text.c_str(), static_cast<int>(text.size()), &r, DT_NOPREFIX | DT_WORDBREAK | DT_CALCRECT);
    return r;
  }
  std::wstring Face() const {
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc_, LF_FACESIZE, face);
    return face;
  }

 private:
  HDC dc_;
  HFONT normal_, large_;
};

std::wstring Describe(HWND hwnd) {
  std::wstring text = drive::Text(hwnd);
  if (text.size() > 12) text = text.substr(0, 12) + L"…";
  return drive::NameOf(hwnd) + (text.empty() ? L"" : L" \"" + text + L"\"");
}

std::string Rect(const RECT& r) {
  std::ostringstream out;
  out << r.left << "," << r.top << " " << r.right - r.left << "x" << r.bottom - r.top;
  return out.str();
}

struct Collect {
  std::vector<HWND> controls;
};

BOOL CALLBACK CollectNamed(HWND hwnd, LPARAM lp) {
  if (IsWindowVisible(hwnd) && !drive::NameOf(hwnd).empty()) reinterpret_cast<Collect*>(lp)->controls.push_back(hwnd);
  return TRUE;
}

// The caption of a control that draws one, when it does not fit; empty when it does.
std::string CaptionFault(HWND hwnd, Measure& measure, LRESULT default_font, int dpi) {
  const std::wstring cls = drive::ClassOf(hwnd);
  const std::wstring text = drive::Text(hwnd);
  RECT client{};
  GetClientRect(hwnd, &client);
  const int w = client.right, h = client.bottom;
  std::ostringstream fault;
  if (cls == WC_TABCONTROLW) {
    for (int i = 0, n = drive::TabCount(hwnd); i < n; ++i) {
      RECT tab = drive::TabRect(hwnd, i);
      if (tab.right > w || tab.bottom > h) fault << "tab " << i << " at " << Rect(tab) << " lies outside the control";
    }
    return fault.str();
  }
  if (text.empty()) return {};
  const bool large = default_font && drive::Ask(hwnd, WM_GETFONT, 0, 0) != default_font;
  measure.Use(large);
  const SIZE size = measure.Extent(text);
  if (cls == L"KorrinSkinButton") {
    if (size.cx > w || size.cy > h) fault << "caption " << size.cx << "x" << size.cy << " px";
  } else if (cls == L"KorrinGroupBox") {
    if (Scaled(10, dpi) + size.cx + Scaled(4, dpi) > w) fault << "caption " << size.cx << " px";
  } else if (cls == WC_BUTTONW) {
    const LONG type = GetWindowLongW(hwnd, GWL_STYLE) & BS_TYPEMASK;
    const bool box = type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON ||
                     type == BS_AUTORADIOBUTTON || type == BS_3STATE || type == BS_AUTO3STATE;
    // The box or circle and the gap after it come before the caption.
    // (This process started at 96 DPI: its check box is the designed one.)
    const int before = Scaled(box ? GetSystemMetrics(SM_CXMENUCHECK) + 4 : 8, dpi);
    if (type != BS_GROUPBOX && (before + size.cx > w || size.cy > h))
      fault << "caption " << size.cx << "x" << size.cy << " px after " << before << " px";
  } else if (cls == L"KorrinLabel") {
    // Lines of their own are drawn an em apart; one line wraps at the width.
    const int pitch = Scaled(large ? 16 : 12, dpi);
    if (text.find(L'\n') != std::wstring::npos) {
      int line = 0, last = 0, widest = 0;
      std::wistringstream lines(text);
      for (std::wstring piece; std::getline(lines, piece); ++line) {
        if (!piece.empty() && piece.back() == L'\r') piece.pop_back();
        if (piece.empty()) continue;
        last = line;
        widest = std::max<int>(widest, measure.Extent(piece).cx);
      }
      if (widest > w || last * pitch + size.cy > h) fault << "lines " << widest << "x" << last * pitch + size.cy << " px";
    } else {
      RECT wrapped = measure.Wrapped(text, w);
      if (wrapped.right > w || wrapped.bottom > h) fault << "caption " << Rect(wrapped) << " px";
    }
  }
  if (fault.tellp() > 0) fault << " in a control of " << w << "x" << h;
  return fault.str();
}

// Every fault of the controls that show in the window now, one line each.
std::set<std::string> LayoutFaults(HWND top, int dpi) {
  std::set<std::string> faults;
  Collect all;
  EnumChildWindows(top, CollectNamed, reinterpret_cast<LPARAM>(&all));
  LRESULT default_font = 0;
  for (HWND c : all.controls)
    if (drive::ClassOf(c) == WC_EDITW && (default_font = drive::Ask(c, WM_GETFONT, 0, 0)) != 0) break;
  Measure measure(dpi);
  for (HWND c : all.controls) {
    const std::string name = ui::Gbk(Describe(c));
    const RECT whole = drive::ScreenRect(c);
    const RECT shown = drive::VisibleRect(c);
    if (!IsRectEmpty(&whole) && !EqualRect(&whole, &shown)) {  // an empty one shows nothing to cut
      RECT in_parent = drive::RectInParent(c);
      faults.insert(name + ": at " + Rect(in_parent) + ", only " + Rect(shown) + " of " + Rect(whole) +
                    " (screen) shows");
    }
    std::string caption = CaptionFault(c, measure, default_font, dpi);
    if (!caption.empty()) faults.insert(name + ": " + caption);
  }
  return faults;
}

std::string Lines(const std::set<std::string>& faults) {
  std::string all;
  for (const auto& f : faults) all += "  " + f + "\n";
  return all;
}

TEST(LayoutFonts, SimSunsStandInHasItsWidths) {
  // What this prefix gives for SimSun: the forms are laid out for its widths,
  // 12 pixels a Chinese character and 6 a Latin letter at 12 pixels (AR PL
  // UMing, the obvious stand-in, is a pixel or two off in Latin words).
  const struct {
    bool large;
    const wchar_t* text;
    int width;
  } cases[] = {{false, L"程序", 24}, {false, L"POST", 24}, {false, L"abcdefghijklmnopqrstuvwxyz", 156},
               {false, L"0123456789", 60}, {false, L"WWWW", 24}, {false, L"iiii", 24},
               {true, L"窗口句柄", 64}, {true, L"SendMessage", 88}};
  Measure measure;
  for (const auto& c : cases) {
    measure.Use(c.large);
    EXPECT_EQ(measure.Extent(c.text).cx, c.width) << ui::Gbk(c.text) << (c.large ? " at 16 pixels" : " at 12 pixels");
  }
}

class LayoutTest : public ::testing::TestWithParam<int> {
 protected:
  int dpi() const { return GetParam(); }
  // Screenshots of 96 DPI keep their names; the others say their DPI.
  std::wstring Shot(const std::wstring& name) const {
    return drive::ShotPath(L"layout-" + name + (dpi() == 96 ? L"" : L"-" + std::to_wstring(dpi())) + L".png");
  }
  drive::ScreenDpi screen_dpi_{GetParam()};
  drive::LoopbackServer server_;
};

INSTANTIATE_TEST_SUITE_P(Dpi, LayoutTest, ::testing::Values(96, 120, 144),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

TEST_P(LayoutTest, EveryPageOfKorrinShowsWhole) {
  // A feed with a logo wall, so the about page shows its cells.
  drive::Resource logo;
  logo.body = std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;", 35);
  server_.Serve("/logo.gif", logo);
  drive::Resource feed;
  feed.body = "文章开始最新版本[1.08]最新版本公告[欢迎]公告广告LOGO[" + server_.Url("/logo.gif") +
              "]广告LOGO广告LOGO地址[http://example.com/]广告LOGO地址期待LOGO[" + server_.Url("/logo.gif") +
              "]期待LOGO期待地址[http://example.com/wait]期待地址文章结束";
  server_.Serve("/feed", feed);
  const std::string ini = "[皮肤]\r\n目录=\\set\\skin.ini\r\n[更新]\r\n地址=" + server_.Url("/feed") + "\r\n";
  drive::KorrinSession session(drive::KorrinOptions().WithStartIni(&ini));
  ASSERT_TRUE(session.Start());
  HWND main = session.main();
  ASSERT_TRUE(drive::WaitUntil([&] { return drive::FindAll(main, L"图片框_logo1").size() == 13; }, 30000));

  // The forms are laid out at the window's DPI: a navigation button
  // designed at 67,0 and 64 x 64 in its bar.
  const RECT nav = drive::RectInParent(drive::Find(main, L"顶部导航2"));
  EXPECT_NEAR(nav.left, Scaled(67, dpi()), 1);
  EXPECT_NEAR(nav.top, 0, 1);
  EXPECT_NEAR(nav.right - nav.left, Scaled(64, dpi()), 1);
  EXPECT_NEAR(nav.bottom - nav.top, Scaled(64, dpi()), 1);

  // Each fault once, with the first stop that showed it.
  std::set<std::string> seen, faults;
  int stops = 0;
  drive::WalkKorrin(main, [&](const drive::TourStop& stop) {
    ++stops;
    drive::Screenshot(stop.window, Shot(L"korrin-" + stop.name));
    for (const auto& f : LayoutFaults(stop.window, dpi()))
      if (seen.insert(f).second) faults.insert(ui::Gbk(stop.name) + ": " + f);
  });
  EXPECT_EQ(stops, 12);

  // The screen-capture page lays its picture frame out anew after a capture
  // (here one cancelled with Esc twice).
  drive::Click(drive::Find(main, L"顶部导航3"));
  drive::Click(drive::Find(main, L"超级按钮_常用工具", L"截图"));
  drive::Click(drive::Find(main, L"超级按钮_截图", L"开始截图"));
  HWND overlay = nullptr;
  ASSERT_TRUE(drive::WaitUntil(
      [&] { return (overlay = FindWindowW(L"KorrinCaptureOverlay", nullptr)) && IsWindowVisible(overlay); }));
  drive::PauseAndPing(overlay);
  drive::PressKey(VK_ESCAPE);
  drive::PressKey(VK_ESCAPE);
  ASSERT_TRUE(drive::WaitUntil([&] { return !IsWindow(overlay); }));
  // The page lays the frame out when the overlay has closed, before it
  // takes further input: measured before, the old layout would pass.
  ASSERT_TRUE(session.InputMarkerArrived(main));
  for (const auto& f : LayoutFaults(main, dpi())) faults.insert("tools-screen after a capture: " + f);

  // The spy's properties window, of the main window, page by page.
  drive::Click(drive::Find(main, L"顶部导航4"));
  drive::Click(drive::Find(main, L"超级按钮2", L"窗口探测"));
  drive::SetText(session.Find(L"编辑框_窗口_句柄"),
                 std::to_wstring(static_cast<int32_t>(reinterpret_cast<intptr_t>(main))));
  drive::Click(session.Find(L"超级按钮_属性"));
  HWND styles = session.program().WaitControl(L"超级列表框_窗口样式");
  ASSERT_TRUE(styles);
  HWND properties = GetAncestor(styles, GA_ROOT);
  HWND tabs = drive::Find(properties, L"选择夹_属性");
  ASSERT_TRUE(drive::WaitUntil([&] { return drive::ListCount(styles) > 0; }));
  for (int i = 0, n = drive::TabCount(tabs); i < n; ++i) {
    drive::SelectTab(tabs, i);
    const std::wstring name = L"properties-" + std::to_wstring(i + 1);
    drive::Screenshot(properties, Shot(L"korrin-" + name));
    for (const auto& f : LayoutFaults(properties, dpi())) faults.insert(ui::Gbk(name) + ": " + f);
  }
  PostMessageW(properties, WM_CLOSE, 0, 0);
  ASSERT_TRUE(drive::WaitUntil([&] { return !IsWindow(properties); }));

  // The spy's message log, of the window of a program made to be looked at,
  // once its hooks are in (a message shows, and the status line with it).
  std::unique_ptr<drive::Program> target;
  HWND target_main = spy_picking::StartTarget(&target);
  ASSERT_TRUE(target_main);
  drive::SetText(session.Find(L"编辑框_窗口_句柄"),
                 std::to_wstring(static_cast<int32_t>(reinterpret_cast<intptr_t>(target_main))));
  drive::Click(session.Find(L"超级按钮_消息记录"));
  HWND lines = session.program().WaitControl(L"列表框_消息");
  ASSERT_TRUE(lines);
  ASSERT_TRUE(drive::WaitUntil(
      [&] {
        SendMessageW(target_main, WM_NULL, 0, 0);
        return drive::ListCount(lines) > 0;
      },
      15000));
  HWND log = GetAncestor(lines, GA_ROOT);
  drive::PauseAndPing(log);  // painted before the picture
  drive::Screenshot(log, Shot(L"korrin-message-log"));
  for (const auto& f : LayoutFaults(log, dpi())) faults.insert("message-log: " + f);
  PostMessageW(log, WM_CLOSE, 0, 0);
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults:\n" << Lines(faults);
}

TEST_P(LayoutTest, SievoShowsWhole) {
  drive::ProgramDir dir;
  auto sievo = drive::Program::Start(dir.path() + L"\\tool", L"sievo.exe");
  ASSERT_TRUE(sievo);
  HWND window = sievo->WaitWindow(L"mzqrsievo");
  ASSERT_TRUE(window);
  drive::Screenshot(window, Shot(L"sievo"));
  auto faults = LayoutFaults(window, dpi());
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults:\n" << Lines(faults);
}

TEST_P(LayoutTest, TheUpdaterShowsWhole) {
  // A package server that never answers keeps the window at its download.
  server_.SetSilent(true);
  drive::ProgramDir dir;
  const std::vector<std::wstring> fields = {L"Korrin自动更新程序", L"如果更新不了,请直接到官方下载,点击进入",
                                            L"http://127.0.0.1:1/home", dir.path() + L"\\absent.exe",
                                            ui::Wide(server_.Url("/new.zip")), L"更新完成", L"假"};
  auto update = drive::Program::Start(dir.path(), L"update.exe", core::EncodeUpdateFields(fields));
  ASSERT_TRUE(update);
  HWND window = update->WaitWindow();
  ASSERT_TRUE(window);
  drive::Screenshot(window, Shot(L"update"));
  auto faults = LayoutFaults(window, dpi());
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults:\n" << Lines(faults);
}

}  // namespace
