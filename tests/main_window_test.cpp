// Korrin's main window, started from a fresh program directory and driven
// from outside.
#include <gtest/gtest.h>

#include <set>

#include "testsupport/driver.h"
#include "testsupport/korrin.h"
#include "testsupport/http_server.h"
#include "ui/files.h"
#include "ui/text.h"

namespace {

const wchar_t* const kPageBoxes[] = {L"图片框_首页", L"图片框_web抓包", L"图片框_常用工具", L"图片框_窗口探测",
                                     L"图片框_关于"};
const wchar_t* const kNavButtons[] = {L"顶部导航1", L"顶部导航2", L"顶部导航3", L"顶部导航4", L"顶部导航5"};

bool Light(COLORREF c) { return GetRValue(c) > 150 && GetGValue(c) > 150 && GetBValue(c) > 150; }

class MainWindowTest : public ::testing::Test {
 protected:
  // From a program folder, and with a temporary folder, whose names GBK
  // cannot write: Korrin works there as anywhere.
  void Start(const std::string* start_ini = nullptr) {
    session = std::make_unique<drive::KorrinSession>(start_ini, drive::kNameGbkHasNot);
    dir = &session->dir();
    temp = std::make_unique<drive::TempFolderForPrograms>(dir->path() + L"-temp");
    ASSERT_TRUE(session->Start());
    korrin = &session->program();
    main = session->main();
  }
  HWND Control(const wchar_t* name) { return drive::Find(main, name); }
  RECT Rect(const wchar_t* name) { return drive::RectInParent(Control(name)); }
  bool Visible(const wchar_t* name) { return IsWindowVisible(Control(name)) != FALSE; }

  // The session (and Korrin with it) ends before its temporary folder goes.
  std::unique_ptr<drive::TempFolderForPrograms> temp;
  std::unique_ptr<drive::KorrinSession> session;
  const drive::ProgramDir* dir = nullptr;
  drive::Program* korrin = nullptr;
  HWND main = nullptr;
};

TEST_F(MainWindowTest, StartsAt648By451WithTheHomePageShownAndTheFirstButtonSelected) {
  Start();
  RECT r = drive::ScreenRect(main);
  EXPECT_EQ(r.right - r.left, 648);
  EXPECT_EQ(r.bottom - r.top, 451);
  EXPECT_EQ(Rect(L"分组框_控制开关").left, 550);
  EXPECT_EQ(Rect(L"标签_状态条").top, 433);
  EXPECT_EQ(Rect(L"窗口_子夹").right - Rect(L"窗口_子夹").left, 640);
  // The other pages' boxes are added right after the window has shown,
  // under the home page's, in its place; only the home page's shows.
  for (const wchar_t* box : kPageBoxes) {
    ASSERT_TRUE(drive::WaitUntil([&] { return Control(box) != nullptr; })) << ui::Gbk(box);
    RECT b = Rect(box);
    EXPECT_EQ(b.left, 4);
    EXPECT_EQ(b.top, 92);
    EXPECT_EQ(b.right - b.left, 640);
    EXPECT_EQ(b.bottom - b.top, 340);
    EXPECT_EQ(Visible(box), box == kPageBoxes[0]) << ui::Gbk(box);
  }
  // The home page box lies above the other page boxes.
  POINT centre{320, 262};
  ClientToScreen(main, &centre);
  HWND top = WindowFromPoint(centre);
  EXPECT_TRUE(top == Control(L"图片框_首页") || IsChild(Control(L"图片框_首页"), top));
  EXPECT_FALSE(IsWindowEnabled(Control(L"顶部导航1")));
  for (int i = 1; i < 5; ++i) EXPECT_TRUE(IsWindowEnabled(Control(kNavButtons[i])));
  // The hosted windows sit in their page boxes; they are built right after
  // the main window has shown.
  const std::pair<const wchar_t*, const wchar_t*> hosted[] = {{L"窗口_窗口探测", L"图片框_窗口探测"},
                                                              {L"窗口_常用工具", L"图片框_常用工具"},
                                                              {L"窗口_web抓包", L"图片框_web抓包"}};
  for (const auto& [window, box] : hosted) {
    HWND w = nullptr;
    ASSERT_TRUE(drive::WaitUntil([&, name = window] { return (w = Control(name)) != nullptr; })) << window;
    EXPECT_EQ(GetParent(w), Control(box));
    RECT wr = drive::RectInParent(w);
    EXPECT_EQ(wr.left, 0);
    EXPECT_EQ(wr.right - wr.left, 640);
    EXPECT_EQ(wr.bottom - wr.top, 340);
  }
  // The start-up made the program's folders.
  for (const wchar_t* folder : {L"\\set\\images", L"\\set\\logo", L"\\set\\t_lg"})
    EXPECT_NE(GetFileAttributesW((dir->path() + folder).c_str()), INVALID_FILE_ATTRIBUTES);
  // The shipped skin paints the status line light.
  EXPECT_TRUE(Light(drive::ScreenPixel(Control(L"标签_状态条"), 300, 8)));
  EXPECT_TRUE(drive::Screenshot(main, drive::ShotPath(L"main-1-home.png")));
}

TEST_F(MainWindowTest, NavigationShowsOnePageAndDisablesOnlyItsButton) {
  Start();
  drive::Click(Control(L"顶部导航3"));
  ASSERT_TRUE(drive::WaitUntil([&] { return !Visible(L"图片框_首页"); }));
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(Visible(kPageBoxes[i]), i == 2) << i;
    EXPECT_EQ(IsWindowEnabled(Control(kNavButtons[i])) != FALSE, i != 2) << i;
  }
  // A second click on the disabled button does nothing.
  drive::Click(Control(L"顶部导航3"));
  ASSERT_TRUE(session->InputMarkerArrived(main));
  EXPECT_TRUE(Visible(L"图片框_常用工具"));
  EXPECT_FALSE(IsWindowEnabled(Control(L"顶部导航3")));
  EXPECT_TRUE(drive::Screenshot(main, drive::ShotPath(L"main-3-tools.png")));

  const int order[] = {2, 4, 5, 1};
  for (int n : order) {
    drive::Click(Control(kNavButtons[n - 1]));
    ASSERT_TRUE(drive::WaitUntil([&] { return Visible(kPageBoxes[n - 1]); })) << n;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Visible(kPageBoxes[i]), i == n - 1);
    const wchar_t* shots[] = {L"main-1-home-again.png", L"main-2-capture.png", L"", L"main-4-spy.png",
                              L"main-5-about.png"};
    EXPECT_TRUE(drive::Screenshot(main, drive::ShotPath(shots[n - 1])));
  }
}

TEST_F(MainWindowTest, HoveringAnEnabledNavigationButtonShowsItsHighlightedPicture) {
  Start();
  HWND spy = Control(L"顶部导航4");
  COLORREF before = drive::ScreenPixel(spy, 3, 32);
  drive::MoveMouseTo(spy);
  EXPECT_TRUE(drive::WaitUntil([&] { return drive::ScreenPixel(spy, 3, 32) != before; }, 2000));
}

TEST_F(MainWindowTest, PinTwiceReturnsToNotOnTop) {
  Start();
  auto on_top = [&] { return (GetWindowLongPtrW(main, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; };
  EXPECT_FALSE(on_top());
  drive::Click(Control(L"图形按钮_置顶"));
  EXPECT_TRUE(drive::WaitUntil(on_top));
  drive::Click(Control(L"图形按钮_置顶"));
  EXPECT_TRUE(drive::WaitUntil([&] { return !on_top(); }));
}

TEST_F(MainWindowTest, MaximiseDoesNothingAndMinimiseMinimises) {
  Start();
  RECT before = drive::ScreenRect(main);
  drive::Click(Control(L"标题栏按钮_最大化"));
  ASSERT_TRUE(session->InputMarkerArrived(main));
  RECT after = drive::ScreenRect(main);
  EXPECT_TRUE(EqualRect(&before, &after));
  EXPECT_FALSE(IsZoomed(main));
  drive::Click(Control(L"标题栏按钮_最小化"));
  EXPECT_TRUE(drive::WaitUntil([&] { return IsIconic(main) != FALSE; }));
}

TEST_F(MainWindowTest, DraggingTheBackgroundMovesTheWindowAndLeavesEveryControlInPlace) {
  Start();
  const wchar_t* names[] = {L"窗口_子夹", L"分组框_控制开关", L"标签_状态条", L"图片框_首页"};
  std::vector<RECT> before;
  for (const wchar_t* n : names) before.push_back(Rect(n));
  RECT window = drive::ScreenRect(main);
  POINT from{window.left + 300, window.top + 10};  // the title strip
  drive::Drag(from, {from.x + 60, from.y + 40});
  ASSERT_TRUE(drive::WaitUntil([&] { return drive::ScreenRect(main).left == window.left + 60; }));
  RECT moved = drive::ScreenRect(main);
  EXPECT_EQ(moved.top, window.top + 40);
  EXPECT_EQ(moved.right - moved.left, 648);
  EXPECT_EQ(moved.bottom - moved.top, 451);
  for (size_t i = 0; i < before.size(); ++i) {
    RECT now = Rect(names[i]);
    EXPECT_TRUE(EqualRect(&before[i], &now) != FALSE) << i;
  }
}

TEST_F(MainWindowTest, CloseEndsTheProgram) {
  Start();
  drive::Click(Control(L"标题栏按钮_关闭"));
  EXPECT_TRUE(korrin->WaitExit(5000));
  EXPECT_EQ(korrin->ExitCode(), 0u);
}

// The page boxes lie on one another, all shown at the start with the home
// page's on top: the first page chosen is painted whole, with nothing of
// the home page (one colour here, its browser showing nothing) left over it.
TEST_F(MainWindowTest, TheFirstPageChosenIsPaintedOverTheHomePage) {
  Start();
  const RECT box = drive::ScreenRect(Control(kPageBoxes[3]));
  HDC screen = GetDC(nullptr);
  auto colours = [&] {
    std::set<COLORREF> seen;
    for (int y = box.top + 5; y < box.bottom; y += 7)
      for (int x = box.left + 5; x < box.right; x += 11) seen.insert(GetPixel(screen, x, y));
    return seen.size();
  };
  ASSERT_TRUE(drive::WaitUntil([&] { return colours() == 1; })) << "the home page shows one colour here";
  drive::Click(Control(kNavButtons[3]));
  EXPECT_TRUE(drive::WaitUntil([&] { return colours() > 4; })) << "the spy page never showed over the home page";
  ReleaseDC(nullptr, screen);
}

TEST_F(MainWindowTest, WithoutStartIniItStartsCleanlyWithoutSkinPictures) {
  const std::string none;
  Start(&none);
  RECT r = drive::ScreenRect(main);
  EXPECT_EQ(r.right - r.left, 648);
  EXPECT_EQ(r.bottom - r.top, 451);
  // No status-line picture: the window's dark blue shows through.
  EXPECT_FALSE(Light(drive::ScreenPixel(Control(L"标签_状态条"), 300, 8)));
  EXPECT_TRUE(drive::Screenshot(main, drive::ShotPath(L"main-no-start-ini.png")));
}

TEST_F(MainWindowTest, ASkinValueWithoutLeadingBackslashIsGluedOnUnchanged) {
  session = std::make_unique<drive::KorrinSession>();
  dir = &session->dir();
  // Program directory + "set.ini": a file beside the program directory.
  const std::wstring glued = dir->path() + L"set.ini";
  std::string skin = "[皮肤目录]\r\n目录=\\set\\images\\\r\n[窗口]\r\n状态条=status_bar.bmp\r\n";
  ui::WriteFileBytes(glued, ui::Bytes(skin.begin(), skin.end()));
  dir->WriteFile(L"Start.ini", "[皮肤]\r\n目录=set.ini\r\n");
  ASSERT_TRUE(session->Start());
  korrin = &session->program();
  main = session->main();
  EXPECT_TRUE(Light(drive::ScreenPixel(Control(L"标签_状态条"), 300, 8))) << "the glued skin file was read";
  korrin->End();
  DeleteFileW(glued.c_str());
}

TEST_F(MainWindowTest, TheFirstActivationOpensTheHomePageAddress) {
  drive::LoopbackServer server;
  const std::string ini = "[皮肤]\r\n目录=\\set\\skin.ini\r\n[首页]\r\n地址=" + server.Url("/welcome") + "\r\n";
  Start(&ini);
  ASSERT_TRUE(drive::WaitUntil([&] { return !server.Requests().empty(); }, 15000));
  EXPECT_EQ(server.Requests()[0].rfind("GET /welcome HTTP/1.1\r\n", 0), 0u) << server.Requests()[0];
  EXPECT_TRUE(Visible(L"超文本浏览框1"));
  RECT r = Rect(L"超文本浏览框1");
  EXPECT_EQ(r.right - r.left, 640);
  EXPECT_EQ(r.bottom - r.top, 340);
}

}  // namespace
