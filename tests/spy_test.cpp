// The window spy, driven from outside: the picker dragged with the real
// mouse onto a target program of our own, and the operations checked on
// the target's side.
#include <gtest/gtest.h>

#include "core/numbers.h"
#include "spy/spy_core.h"
#include "testsupport/driver.h"
#include "tests/spy_picking.h"
#include "ui/text.h"

namespace {

const int kCountButton = 101, kEdit = 102, kCountLabel = 103, kHangButton = 105;

std::wstring W(const std::string& gbk) { return ui::Wide(gbk); }
using spy_picking::Centre;

class SpyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    spy_picking::SpyProgram p;
    ASSERT_TRUE(spy_picking::StartSpy(dir.path(), &p));
    korrin = std::move(p.korrin);
    main = p.main;
    spy = p.spy;
    picker = p.picker;
    target_main = spy_picking::StartTarget(&target);
    ASSERT_TRUE(target_main);
    ASSERT_TRUE(GetDlgItem(target_main, kHangButton));
  }
  HWND Box(const wchar_t* name) { return korrin->Find(name); }
  std::wstring BoxText(const wchar_t* name) { return drive::Text(Box(name)); }
  HWND TargetChild(int id) { return GetDlgItem(target_main, id); }

  void Pick(POINT at, bool release = true) {
    spy_picking::Pick(picker, Box(L"编辑框_窗口_句柄"), main, at, release);
  }
  void SetBox(const wchar_t* name, const std::wstring& text) { drive::SetText(Box(name), text); }
  void Press(const wchar_t* button) { drive::Click(Box(button)); }

  drive::ProgramDir dir;
  std::unique_ptr<drive::Program> korrin, target;
  HWND main = nullptr, spy = nullptr, picker = nullptr, target_main = nullptr;
};

TEST_F(SpyTest, DraggingThePickerOntoAChildFillsEveryBoxAndBlinksTheFrame) {
  HWND button = TargetChild(kCountButton);
  RECT r = drive::ScreenRect(button);
  HDC screen = GetDC(nullptr);
  const COLORREF corner = GetPixel(screen, r.left + 1, r.top + 1);
  POINT at{r.left + 30, r.top + 12};
  Pick(at, false);
  // While the button is held the frame blinks around the target.
  EXPECT_TRUE(drive::WaitUntil([&] { return GetPixel(screen, r.left + 1, r.top + 1) == (corner ^ 0xFFFFFF); }, 2000));
  drive::MouseUp();
  drive::Settle(main);
  EXPECT_EQ(GetPixel(screen, r.left + 1, r.top + 1), corner) << "the release removes the frame";
  Sleep(900);
  EXPECT_EQ(GetPixel(screen, r.left + 1, r.top + 1), corner) << "no timer blinks after the release";
  ReleaseDC(nullptr, screen);
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  GetGUIThreadInfo(GetWindowThreadProcessId(main, nullptr), &info);
  EXPECT_EQ(info.hwndCapture, nullptr);

  DWORD pid = 0;
  DWORD tid = GetWindowThreadProcessId(button, &pid);
  POINT origin{0, 0};
  ClientToScreen(button, &origin);
  const std::pair<const wchar_t*, std::wstring> expected[] = {
      {L"编辑框_窗口_句柄", W(spy::HandleText(button))},
      {L"编辑框_句柄_消息_句柄", W(spy::HandleText(button))},
      {L"编辑框_窗口_父句柄", W(spy::HandleText(target_main))},
      {L"编辑框_窗口_顶级句柄", W(spy::HandleText(target_main))},
      {L"编辑框_窗口_进程ID", std::to_wstring(pid)},
      {L"编辑框_窗口_线程ID", std::to_wstring(tid)},
      {L"编辑框_控件ID", std::to_wstring(kCountButton)},
      {L"编辑框_窗口标题", L"点我"},
      {L"编辑框_控件内容", L"点我"},
      {L"编辑框_窗口类名", L"Button"},
      {L"编辑框_屏幕横", std::to_wstring(at.x)},
      {L"编辑框_屏幕纵", std::to_wstring(at.y)},
      {L"编辑框_窗口横", std::to_wstring(at.x - origin.x)},
      {L"编辑框_窗口纵", std::to_wstring(at.y - origin.y)},
      {L"编辑框_位置左边", std::to_wstring(r.left)},
      {L"编辑框_位置顶边", std::to_wstring(r.top)},
      {L"编辑框_大小宽度", std::to_wstring(r.right - r.left)},
      {L"编辑框_大小高度", std::to_wstring(r.bottom - r.top)},
  };
  for (const auto& [box, value] : expected) EXPECT_EQ(BoxText(box), value) << ui::Gbk(box);
  std::wstring path = BoxText(L"编辑框_程序路径");
  EXPECT_NE(path.find(L"spy_target.exe"), std::wstring::npos) << ui::Gbk(path);
  EXPECT_TRUE(drive::Screenshot(main, drive::ShotPath(L"spy-details.png")));
}

TEST_F(SpyTest, PressAndReleaseWithoutAMoveFillsNothing) {
  POINT at = Centre(picker);
  drive::MouseDown(at);
  drive::MouseUp();
  drive::Settle(main);
  EXPECT_EQ(BoxText(L"编辑框_窗口_句柄"), L"");
  EXPECT_EQ(BoxText(L"编辑框_窗口类名"), L"");
}

TEST_F(SpyTest, DetailsDescribeTheTargetAsItStoodBeforeTheMove) {
  POINT from = Centre(picker);
  POINT mid{from.x + 30, from.y + 30};
  HWND mid_window = WindowFromPoint(mid);
  HWND button = TargetChild(kCountButton);
  drive::MouseDown(from);
  drive::MouseMove(mid);
  drive::MouseMove(Centre(button));  // the first move into the button...
  drive::MouseUp();                  // ...and the release right after it
  drive::Settle(main);
  EXPECT_EQ(BoxText(L"编辑框_窗口_句柄"), W(spy::HandleText(mid_window)));
  // The next drag starts from the button: a press and a release without a
  // move leave the boxes as they were.
  drive::MouseDown(from);
  drive::MouseUp();
  drive::Settle(main);
  EXPECT_EQ(BoxText(L"编辑框_窗口_句柄"), W(spy::HandleText(mid_window)));
}

TEST_F(SpyTest, TopLevelAndOwnedWindowsShowTheirParentAndRoot) {
  RECT r = drive::ScreenRect(target_main);
  Pick({r.right - 20, r.bottom - 15});
  EXPECT_EQ(BoxText(L"编辑框_窗口_句柄"), W(spy::HandleText(target_main)));
  EXPECT_EQ(BoxText(L"编辑框_窗口_父句柄"), L"0");
  EXPECT_EQ(BoxText(L"编辑框_窗口_顶级句柄"), W(spy::HandleText(target_main)));
  EXPECT_EQ(BoxText(L"编辑框_窗口标题"), L"探测目标");

  HWND owned = FindWindowW(L"KorrinSpyTarget", L"从属窗口");
  ASSERT_TRUE(owned);
  Pick(Centre(owned));
  EXPECT_EQ(BoxText(L"编辑框_窗口_句柄"), W(spy::HandleText(owned)));
  EXPECT_EQ(BoxText(L"编辑框_窗口_父句柄"), W(spy::HandleText(target_main))) << "a top-level window's parent is its owner";
  EXPECT_EQ(BoxText(L"编辑框_窗口_顶级句柄"), W(spy::HandleText(target_main)));
}

TEST_F(SpyTest, LongTextsAreCappedWithANote) {
  HWND edit = TargetChild(kEdit);
  const std::string exact = std::string(49998, 'a') + "中";
  drive::SetText(edit, W(exact));
  Pick(Centre(edit));
  // Compared as a truth value: a failure would print 50000 characters.
  EXPECT_TRUE(BoxText(L"编辑框_控件内容") == W(exact + "...后面略掉1个字符..."));
  drive::SetText(edit, W(std::string(49999, 'b') + "中文"));
  Pick(Centre(edit));
  EXPECT_TRUE(BoxText(L"编辑框_控件内容") == W(std::string(49999, 'b') + "...后面略掉4个字符..."));
}

TEST_F(SpyTest, HidingWhileDetectingTakesTheWindowOffScreenAndBack) {
  drive::Click(Box(L"图形按钮_选择框"));
  RECT before = drive::ScreenRect(main);
  POINT at = Centre(picker);
  drive::MouseDown(at);
  drive::Settle(main);
  EXPECT_TRUE(drive::WaitUntil(
      [&] { return drive::ScreenRect(main).left == before.left + GetSystemMetrics(SM_CXSCREEN); }, 2000));
  drive::MouseUp();
  RECT after{};
  EXPECT_TRUE(drive::WaitUntil(
      [&] {
        after = drive::ScreenRect(main);
        return EqualRect(&before, &after) != FALSE;
      },
      2000))
      << "the window came back to " << after.left << "," << after.top << " instead of " << before.left << ","
      << before.top;
}

TEST_F(SpyTest, OperationsActOnTheTarget) {
  HWND button = TargetChild(kCountButton);
  Pick({drive::ScreenRect(button).left + 20, drive::ScreenRect(button).top + 10});
  ASSERT_EQ(BoxText(L"编辑框_窗口_句柄"), W(spy::HandleText(button)));

  SetBox(L"编辑框_窗口标题", L"新标题");
  Press(L"超级按钮_窗口_标题");
  EXPECT_TRUE(drive::WaitUntil([&] { return drive::Text(button) == L"新标题"; }));
  SetBox(L"编辑框_控件内容", L"新内容");
  Press(L"超级按钮_窗口_控件内容");
  EXPECT_TRUE(drive::WaitUntil([&] { return drive::Text(button) == L"新内容"; }));

  RECT r = drive::ScreenRect(button);
  SetBox(L"编辑框_位置左边", std::to_wstring(r.left + 15));
  SetBox(L"编辑框_位置顶边", std::to_wstring(r.top + 5));
  Press(L"超级按钮_窗口_坐标");
  RECT moved = drive::ScreenRect(button);
  EXPECT_EQ(moved.left, r.left + 15) << "a child moves to the screen position in the boxes";
  EXPECT_EQ(moved.top, r.top + 5);
  EXPECT_EQ(moved.right - moved.left, r.right - r.left);
  SetBox(L"编辑框_大小宽度", L"120");
  SetBox(L"编辑框_大小高度", L"40");
  Press(L"超级按钮_屏幕_坐标");
  RECT sized = drive::ScreenRect(button);
  EXPECT_EQ(sized.left, moved.left);
  EXPECT_EQ(sized.right - sized.left, 120);
  EXPECT_EQ(sized.bottom - sized.top, 40);

  Press(L"超级按钮_窗口_点击按钮");
  EXPECT_TRUE(drive::WaitUntil([&] { return drive::Text(TargetChild(kCountLabel)) == L"次数=1"; }));

  Press(L"图形按钮_选择框隐藏");
  EXPECT_TRUE(drive::WaitUntil([&] { return !IsWindowVisible(button); }));
  Press(L"图形按钮_选择框隐藏");
  EXPECT_TRUE(drive::WaitUntil([&] { return IsWindowVisible(button) != FALSE; }));
  Press(L"图形按钮_选择框禁止");
  EXPECT_TRUE(drive::WaitUntil([&] { return !IsWindowEnabled(button); }));
  Press(L"图形按钮_选择框禁止");
  EXPECT_TRUE(drive::WaitUntil([&] { return IsWindowEnabled(button) != FALSE; }));
  EnableWindow(button, FALSE);
  Press(L"超级按钮_窗口_按钮解禁");
  EXPECT_TRUE(drive::WaitUntil([&] { return IsWindowEnabled(button) != FALSE; }));

  auto answers = [&] {
    DWORD_PTR ignored = 0;
    return SendMessageTimeoutW(target_main, WM_NULL, 0, 0, SMTO_NORMAL, 500, &ignored) != 0;
  };
  HWND pause = Box(L"超级按钮_线程恢复");
  Press(L"超级按钮_线程恢复");
  EXPECT_EQ(drive::Text(pause), L"恢复");
  EXPECT_FALSE(answers()) << "the target's thread is suspended";
  Press(L"超级按钮_线程恢复");
  EXPECT_EQ(drive::Text(pause), L"暂停");
  EXPECT_TRUE(answers());

  Press(L"超级按钮_进程结束");
  EXPECT_TRUE(target->WaitExit(5000));
}

TEST_F(SpyTest, AHungTargetDoesNotStallThePicker) {
  drive::Click(TargetChild(kHangButton));  // the target's thread sleeps for 8 s
  Sleep(200);
  HWND edit = TargetChild(kEdit);
  const ULONGLONG start = GetTickCount64();
  Pick(Centre(edit));
  EXPECT_TRUE(drive::WaitUntil([&] { return BoxText(L"编辑框_窗口_句柄") == W(spy::HandleText(edit)); }, 6000));
  EXPECT_LT(GetTickCount64() - start, 6000u);
  EXPECT_EQ(BoxText(L"编辑框_控件内容"), L"") << "a hung window's text is left empty";
}

}  // namespace
