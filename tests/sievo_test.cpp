// sievo end to end: the real program against the loopback server. The
// browser control renders nothing here (no rendering engine), but it
// navigates: every address opened is a request the server sees.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>

#include "testsupport/driver.h"
#include "testsupport/http_server.h"

namespace {

class SievoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sievo = drive::Program::Start(dir.path(), L"tool\\sievo.exe");
    ASSERT_TRUE(sievo);
    window = sievo->WaitWindow(L"mzqrsievo");
    ASSERT_TRUE(window);
    address = sievo->WaitControl(L"组合框1");
    tabs = sievo->WaitControl(L"高级选择夹1");
    ASSERT_TRUE(address && tabs);
    // Ready once its first tab shows the blank page it opens.
    ASSERT_TRUE(drive::WaitUntil([&] { return drive::Text(address) == L"about:blank"; }));
  }

  // Whether the server has been asked for the path.
  bool Asked(const std::string& path) const {
    for (const auto& r : server.Requests())
      if (r.rfind("GET " + path + " ", 0) == 0) return true;
    return false;
  }
  // Types the address into the address box and releases Enter there.
  void OpenTyped(const std::string& path) {
    HWND field = FindWindowExW(address, nullptr, L"Edit", nullptr);
    ASSERT_TRUE(field);
    drive::FocusWindow(field);
    drive::SetText(address, drive::ToWide(server.Url(path)));
    drive::PressKey(VK_RETURN);
    ASSERT_TRUE(drive::WaitUntil([&] { return Asked(path); }, 15000)) << path;
  }
  int Tabs() const { return drive::TabCount(tabs); }
  int CurrentTab() const { return static_cast<int>(drive::Ask(tabs, TCM_GETCURSEL, 0, 0)); }
  void RightClickTab(int index) {
    RECT r = drive::TabRect(tabs, index);
    drive::RightClickAt(tabs, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  // A left click selects the tab; as a marker after earlier input to the
  // tab strip, its selection shows that sievo has handled that input.
  ::testing::AssertionResult SelectedByAClick(int index) {
    const RECT r = drive::TabRect(tabs, index);
    return drive::InputMarkerArrived(
        tabs, tabs, [&] { drive::ClickAt(tabs, (r.left + r.right) / 2, (r.top + r.bottom) / 2); },
        [&] { return CurrentTab() == index; });
  }

  drive::ProgramDir dir{nullptr, drive::kNameGbkHasNot};  // sievo works from any folder
  // Declared before sievo and so destroyed after it: the server outlives the program object.
  drive::LoopbackServer server;
  std::unique_ptr<drive::Program> sievo;
  HWND window = nullptr, address = nullptr, tabs = nullptr;
};

TEST_F(SievoTest, StartsWithOneTabOnTheBlankPageAndAnEmptyCaption) {
  EXPECT_EQ(drive::Text(window), L"");
  EXPECT_EQ(drive::Text(address), L"about:blank");
  EXPECT_EQ(Tabs(), 1);
  EXPECT_TRUE(sievo->WaitControl(L"状态条1"));
  EXPECT_EQ(drive::FindAll(window, L"超级按钮1").size(), 6u) << "the template and five toolbar buttons";
  EXPECT_TRUE(drive::Find(window, L"超级按钮1", L"主页"));
  drive::Screenshot(window, drive::ShotPath(L"sievo.png"));
}

TEST_F(SievoTest, AnAddressTypedWithEnterOpensInANewTab) {
  OpenTyped("/typed");
  // The tab from start-up stays at index 0, so the first typed address makes two tabs and selects
  // index 1.
  EXPECT_EQ(Tabs(), 2);
  EXPECT_EQ(CurrentTab(), 1);
  OpenTyped("/typed-again");
  EXPECT_EQ(Tabs(), 3);
  EXPECT_EQ(CurrentTab(), 2);
}

TEST_F(SievoTest, AListItemOpensInTheCurrentTab) {
  drive::AddComboItem(address, drive::ToWide(server.Url("/listed")));
  // Count minus one is the added item only as long as the list appends instead of sorting.
  const int last = static_cast<int>(drive::Ask(address, CB_GETCOUNT, 0, 0)) - 1;
  drive::SelectComboItem(address, last);
  EXPECT_TRUE(drive::WaitUntil([&] { return Asked("/listed"); }, 15000));
  EXPECT_EQ(Tabs(), 1) << "no new tab";
}

TEST_F(SievoTest, TheRightButtonClosesOnlyTheSelectedTab) {
  OpenTyped("/one");
  OpenTyped("/two");
  ASSERT_EQ(Tabs(), 3);
  RightClickTab(0);
  ASSERT_TRUE(SelectedByAClick(1));
  EXPECT_EQ(Tabs(), 3) << "a tab that is not selected stays";
  ASSERT_TRUE(SelectedByAClick(2));
  RightClickTab(2);
  EXPECT_TRUE(drive::WaitUntil([&] { return Tabs() == 2; }));
  EXPECT_EQ(CurrentTab(), 1) << "the last tab is selected";
  EXPECT_TRUE(sievo->Running());
}

TEST_F(SievoTest, AWiderWindowKeepsTheAddressBoxFortyPixelsShortOfTheClientArea) {
  RECT outer = drive::ScreenRect(window);
  SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left + 200, outer.bottom - outer.top + 60,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT client{};
  GetClientRect(window, &client);
  RECT box{};
  EXPECT_TRUE(drive::WaitUntil([&] {
    box = drive::RectInParent(address);
    return box.right - box.left == client.right - 40;
  })) << box.right - box.left;
  const RECT strip = drive::RectInParent(tabs);
  EXPECT_EQ(strip.right - strip.left, client.right);
  const RECT status = drive::RectInParent(sievo->Find(L"状态条1"));
  EXPECT_EQ(status.right - status.left, client.right);
  EXPECT_EQ(status.bottom, client.bottom) << "the status bar lies along the bottom";
}

TEST_F(SievoTest, CloseInTheFileMenuEndsTheProgram) {
  drive::FocusWindow(window);
  drive::PressKey('F', {VK_MENU});
  // Keys go to the menu only once it is open.
  ASSERT_TRUE(drive::WaitUntil([] {
    HWND menu = FindWindowW(L"#32768", nullptr);
    return menu && IsWindowVisible(menu);
  }));
  drive::PressKey(VK_UP);  // from the first item up to the last, 关闭
  drive::PressKey(VK_RETURN);
  ASSERT_TRUE(sievo->WaitExit(10000));
  EXPECT_EQ(sievo->ExitCode(), 0u);
}

}  // namespace
