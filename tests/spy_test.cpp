// The window spy, driven from outside: the picker dragged with the real
// mouse onto a target program of our own, and the operations checked on
// the target's side.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "core/injection.h"
#include "core/numbers.h"
#include "spy/message_log_wire.h"
#include "spy/spy_core.h"
#include "spy/window_tree.h"
#include "testsupport/driver.h"
#include "tests/spy_picking.h"
#include "ui/handle.h"
#include "ui/text.h"

namespace {

const int kCountButton = 101, kEdit = 102, kCountLabel = 103, kHangButton = 105;

std::wstring W(const std::string& gbk) { return ui::Wide(gbk); }
using spy_picking::Centre;

class SpyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(spy_picking::StartSpy(&program));
    korrin = &program.session->program();
    main = program.main;
    spy = program.spy;
    picker = program.picker;
    target_main = spy_picking::StartTarget(&target);
    ASSERT_TRUE(target_main);
    ASSERT_TRUE(GetDlgItem(target_main, kHangButton));
  }
  HWND Box(const wchar_t* name) { return korrin->Find(name); }
  std::wstring BoxText(const wchar_t* name) { return drive::Text(Box(name)); }
  HWND TargetChild(int id) { return GetDlgItem(target_main, id); }

  void Pick(POINT at, bool release = true) {
    EXPECT_TRUE(spy_picking::Pick(picker, Box(L"编辑框_窗口_句柄"), main, at, release)) << "the details never came";
  }
  void SetBox(const wchar_t* name, const std::wstring& text) { drive::SetText(Box(name), text); }
  // With "探测时隐藏窗口" ticked, a pick moves the main window the virtual
  // screen's width to the right, past every monitor, and puts it back where
  // it was.
  bool MainMovedAwayFrom(const RECT& place) const {
    return drive::WaitUntil(
        [&] { return drive::ScreenRect(main).left == place.left + GetSystemMetrics(SM_CXVIRTUALSCREEN); }, 2000);
  }
  ::testing::AssertionResult MainBackAt(const RECT& place) const {
    RECT now{};
    if (drive::WaitUntil(
            [&] {
              now = drive::ScreenRect(main);
              return EqualRect(&place, &now) != FALSE;
            },
            2000))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the window is at " << now.left << "," << now.top << " instead of "
                                         << place.left << "," << place.top;
  }
  void Press(const wchar_t* button) { drive::Click(Box(button)); }
  // Makes the target's window thread stop answering for `ms` or until the
  // event returned is set; a null event when the thread still answers.
  ui::Handle HangTarget(DWORD ms) {
    const std::wstring name = L"Local\\KorrinSpyTargetWake." + std::to_wstring(target->pid());
    ui::Handle wake(CreateEventW(nullptr, TRUE, FALSE, name.c_str()));
    PostMessageW(target_main, RegisterWindowMessageW(L"KorrinSpyTargetHang"), ms, 0);
    const bool hung = drive::WaitUntil([&] {
      DWORD_PTR ignored = 0;
      return !SendMessageTimeoutW(target_main, WM_NULL, 0, 0, SMTO_NORMAL, 300, &ignored);
    });
    return hung ? std::move(wake) : ui::Handle();
  }
  // A window the target opens for a test, by the registered message that
  // opens it (tests/spy_target.cpp).
  HWND TargetOpens(const wchar_t* message, WPARAM wp = 0) {
    return reinterpret_cast<HWND>(drive::Ask(target_main, RegisterWindowMessageW(message), wp, 0));
  }
  // Korrin answers a message within the time.
  bool KorrinAnswers(UINT within_ms = 500) const {
    DWORD_PTR ignored = 0;
    return SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_NORMAL, within_ms, &ignored) != 0;
  }
  // Korrin takes clicks at once: the spy's tab bar goes to another tab and
  // back to `page`, each shown within 2 s of its click. (A window thread
  // waiting in SendMessageTimeout still answers messages sent to it; input
  // waits.)
  ::testing::AssertionResult TakesClicks(int page) {
    static const wchar_t* const kTabs[] = {L"窗口探测", L"消息操作", L"窗口树", L"代码生成"};
    HWND tabs = drive::Find(spy, L"选择夹1");
    for (int to : {page == 2 ? 3 : 2, page}) {
      drive::Click(drive::Find(spy, L"超级按钮2", kTabs[to]));
      if (!drive::WaitUntil([&] { return drive::Ask(tabs, TCM_GETCURSEL, 0, 0) == to; }, 2000))
        return ::testing::AssertionFailure() << "the click on " << ui::Gbk(kTabs[to]) << " was not taken within 2 s";
    }
    return ::testing::AssertionSuccess();
  }
  // Once Korrin has taken input given after the event under test (see
  // KorrinSession::InputMarkerArrived): then the event has been handled.
  ::testing::AssertionResult KorrinTookTheInput() const { return program.session->InputMarkerArrived(main); }
  // How many times the thread is suspended (read by suspending it once more
  // and resuming it); -1 when it cannot be opened.
  static int SuspendCount(DWORD thread) {
    ui::Handle handle(OpenThread(THREAD_SUSPEND_RESUME, FALSE, thread));
    if (!handle) return -1;
    const DWORD count = SuspendThread(handle.get());
    if (count != static_cast<DWORD>(-1)) ResumeThread(handle.get());
    return static_cast<int>(count);
  }
  // The window of Korrin's thread that holds the mouse, if any.
  HWND KorrinCapture() const {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    GetGUIThreadInfo(GetWindowThreadProcessId(main, nullptr), &info);
    return info.hwndCapture;
  }

  spy_picking::SpyProgram program;
  drive::Program* korrin = nullptr;  // of the program's session
  std::unique_ptr<drive::Program> target;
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
  EXPECT_TRUE(drive::WaitUntil([&] { return GetPixel(screen, r.left + 1, r.top + 1) == corner; }, 2000))
      << "the release removes the frame";
  // Marking the parent blinks its frame on and off twice, 200 ms apart, on
  // Korrin's own timers: once that is over, the pick's 400 ms frame timer
  // would have fired as well had the release left it running.
  const RECT parent = drive::ScreenRect(target_main);
  const COLORREF parent_corner = GetPixel(screen, parent.left + 1, parent.top + 1);
  bool parent_framed = false, blinked = false;
  int parent_changes = 0;
  Press(L"超级按钮_标记2");
  EXPECT_TRUE(drive::WaitUntil([&] {
    blinked |= GetPixel(screen, r.left + 1, r.top + 1) != corner;
    const bool framed = GetPixel(screen, parent.left + 1, parent.top + 1) != parent_corner;
    if (framed != parent_framed) ++parent_changes;
    parent_framed = framed;
    return parent_changes >= 4;
  })) << "the parent's mark blinked " << parent_changes << " times";
  EXPECT_FALSE(blinked) << "no timer blinks after the release";
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(KorrinCapture(), nullptr);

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

// At 150% scaling (144 DPI) Korrin lays its forms out larger and still
// reports a window where the window's own program sees it, in the screen's
// pixels.
class SpyAt144Test : public SpyTest {
 protected:
  drive::ScreenDpi screen_dpi_{144};
};

TEST_F(SpyAt144Test, TheReportedRectangleIsTheWindowsOwn) {
  // The picker, designed 32 pixels square, is 48 at this scale.
  EXPECT_EQ(drive::ScreenRect(picker).right - drive::ScreenRect(picker).left, 48);
  HWND button = TargetChild(kCountButton);
  const RECT r = drive::ScreenRect(button);
  Pick({r.left + 10, r.top + 8});
  const UINT ask = RegisterWindowMessageW(L"KorrinSpyTargetRect");
  LONG own[4] = {};
  for (int i = 0; i < 4; ++i) own[i] = static_cast<LONG>(SendMessageW(target_main, ask, reinterpret_cast<WPARAM>(button), i));
  EXPECT_EQ(BoxText(L"编辑框_位置左边"), std::to_wstring(own[0]));
  EXPECT_EQ(BoxText(L"编辑框_位置顶边"), std::to_wstring(own[1]));
  EXPECT_EQ(BoxText(L"编辑框_大小宽度"), std::to_wstring(own[2] - own[0]));
  EXPECT_EQ(BoxText(L"编辑框_大小高度"), std::to_wstring(own[3] - own[1]));
  EXPECT_TRUE(drive::Screenshot(main, drive::ShotPath(L"spy-details-144.png")));
}

TEST_F(SpyTest, PressAndReleaseWithoutAMoveFillsNothing) {
  POINT at = Centre(picker);
  drive::MouseDown(at);
  drive::MouseUp();
  ASSERT_TRUE(KorrinTookTheInput());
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
  ASSERT_TRUE(KorrinTookTheInput());
  EXPECT_EQ(BoxText(L"编辑框_窗口_句柄"), W(spy::HandleText(mid_window)));
  // The next drag starts from the button: a press and a release without a
  // move leave the boxes as they were.
  drive::MouseDown(from);
  drive::MouseUp();
  ASSERT_TRUE(KorrinTookTheInput());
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
  EXPECT_TRUE(MainMovedAwayFrom(before));
  drive::MouseUp();
  EXPECT_TRUE(MainBackAt(before));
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
  const DWORD target_thread = GetWindowThreadProcessId(target_main, nullptr);
  ASSERT_EQ(SuspendCount(target_thread), 0);
  Press(L"超级按钮_线程恢复");
  EXPECT_TRUE(drive::WaitUntil([&] { return drive::Text(pause) == L"恢复"; }));
  EXPECT_TRUE(drive::WaitUntil([&] { return SuspendCount(target_thread) == 1; })) << "the target's thread is suspended";
  Press(L"超级按钮_线程恢复");
  EXPECT_TRUE(drive::WaitUntil([&] { return drive::Text(pause) == L"暂停"; }));
  EXPECT_TRUE(drive::WaitUntil([&] { return SuspendCount(target_thread) == 0; }));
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

// The five operations on a window whose thread does not answer, by real
// clicks: Korrin answers throughout, the user is told within seconds that
// the window does not answer, and what was asked takes effect when the
// window answers again.
TEST_F(SpyTest, OperationsOnAHungWindowNeverWaitForIt) {
  HWND button = TargetChild(kCountButton);
  Pick(Centre(button));
  ASSERT_EQ(BoxText(L"编辑框_窗口_句柄"), W(spy::HandleText(button)));
  const RECT before = drive::ScreenRect(button);
  // Where it is to go, and how big it is to be, while the boxes are read.
  SetBox(L"编辑框_位置左边", std::to_wstring(before.left + 12));
  SetBox(L"编辑框_位置顶边", std::to_wstring(before.top + 6));
  SetBox(L"编辑框_大小宽度", L"90");
  SetBox(L"编辑框_大小高度", L"36");
  ui::Handle wake = HangTarget(120000);
  ASSERT_TRUE(wake) << "the target does not answer now";
  ULONGLONG longest = 0;
  auto korrin_answers = [&] {
    const ULONGLONG start = GetTickCount64();
    DWORD_PTR ignored = 0;
    const bool answered = SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_NORMAL, 2000, &ignored) != 0;
    longest = std::max(longest, GetTickCount64() - start);
    return answered;
  };
  for (const wchar_t* operation : {L"图形按钮_选择框禁止", L"图形按钮_选择框隐藏", L"图形按钮_选择框置顶",
                                   L"超级按钮_窗口_坐标", L"超级按钮_屏幕_坐标"}) {
    Press(operation);
    HWND box = nullptr;
    ASSERT_TRUE(drive::WaitUntil(
        [&] {
          EXPECT_TRUE(korrin_answers()) << ui::Gbk(operation);
          return (box = drive::WaitMessageBox(*korrin, 0)) != nullptr;
        },
        5000))
        << ui::Gbk(operation) << ": the user is told within 5 s";
    EXPECT_EQ(drive::MessageBoxText(box), L"该窗口没有响应");
    if (operation == std::wstring(L"图形按钮_选择框禁止")) drive::Screenshot(main, drive::ShotPath(L"spy-no-answer.png"));
    drive::AnswerMessageBox(box);
  }
  std::printf("Korrin answered WM_NULL within %llu ms at most\n", static_cast<unsigned long long>(longest));
  // The target wakes: the requests take effect.
  SetEvent(wake.get());
  EXPECT_TRUE(drive::WaitUntil([&] { return !IsWindowEnabled(button); }, 10000)) << "disabled";
  EXPECT_TRUE(drive::WaitUntil([&] { return !IsWindowVisible(button); }, 10000)) << "hidden";
  EXPECT_TRUE(drive::WaitUntil(
      [&] {
        const RECT now = drive::ScreenRect(button);
        return now.left == before.left + 12 && now.top == before.top + 6 && now.right - now.left == 90 &&
               now.bottom - now.top == 36;
      },
      10000))
      << "moved and resized";
}

// The picker loses the mouse in the middle of a pick (the system cancels
// it, as when another window comes to the front): the frame goes, its timer
// stops, and the main window, moved off the screen for the pick, is back.
TEST_F(SpyTest, ThePickerLosingTheMouseEndsThePick) {
  drive::Click(Box(L"图形按钮_选择框"));
  const RECT before = drive::ScreenRect(main);
  drive::MouseDown(Centre(picker));
  ASSERT_TRUE(MainMovedAwayFrom(before));
  drive::Ask(picker, WM_CANCELMODE, 0, 0);
  EXPECT_TRUE(MainBackAt(before));
  EXPECT_EQ(KorrinCapture(), nullptr);
  drive::MouseUp();
  ASSERT_TRUE(KorrinTookTheInput());
  EXPECT_TRUE(MainBackAt(before)) << "a release afterwards moves nothing";
}

// With another window in the foreground, the release goes to the window
// under the cursor, not to the picker: the pick ends at the frame's next
// tick all the same.
TEST_F(SpyTest, AReleaseThePickerNeverHeardEndsThePick) {
  HWND edit = TargetChild(kEdit);
  Pick(Centre(edit), false);
  SetForegroundWindow(target_main);
  drive::MouseUp();
  EXPECT_TRUE(drive::WaitUntil(
[&] { return KorrinCapture() == nullptr; }, 3000))
      << "the pick still holds the mouse";
  EXPECT_EQ(BoxText(L"编辑框_窗口_句柄"), W(spy::HandleText(edit)));
}

// A control that claims a text of 0x7FFFFFFF characters and gives what it
// can: it is asked for no more than the cap keeps, the content box shows
// the cap with the count the control claimed, and Korrin goes on.
TEST_F(SpyTest, AControlClaimingAHugeTextIsReadOnlyToTheCap) {
  HWND huge = TargetOpens(L"KorrinSpyTargetHugeText");
  ASSERT_TRUE(IsWindow(huge));
  Pick(Centre(huge));
  ASSERT_TRUE(korrin->Running()) << "Korrin ended with " << korrin->ExitCode();
  EXPECT_TRUE(KorrinAnswers(5000));
  EXPECT_EQ(BoxText(L"编辑框_窗口_句柄"), W(spy::HandleText(huge)));
  const std::wstring content = BoxText(L"编辑框_控件内容");
  // 0x7FFFFFFF + 1 - 50000; compared as a truth value: a failure would print 50000 characters.
  EXPECT_TRUE(content == std::wstring(50000, L'x') + L"...后面略掉2147433648个字符...") << content.size();
  const auto asked = static_cast<size_t>(drive::Ask(target_main, RegisterWindowMessageW(L"KorrinSpyTargetHugeTextAsked"), 0, 0));
  EXPECT_GT(asked, 0u);
  EXPECT_LE(asked, 50002u) << "asked for more than the cap keeps";
}

// A control that takes 700 ms over each answer about its text: Korrin
// answers throughout a drag over it, the boxes describe it once it has
// answered, and a release while it is still being asked leaves the boxes,
// and the tree, describing the window the drag ended on.
TEST_F(SpyTest, AWindowSlowToGiveItsTextNeverHoldsTheDrag) {
  HWND slow = TargetOpens(L"KorrinSpyTargetSlowText", 700);
  ASSERT_TRUE(IsWindow(slow));
  const POINT from = Centre(picker), at = Centre(slow);
  drive::MouseDown(from);
  drive::MouseMove({from.x + 30, from.y + 30});
  int moves = 0, unanswered = 0;
  const std::wstring expected = W(spy::HandleText(slow));
  EXPECT_TRUE(drive::WaitUntil(
      [&] {
        drive::MouseMove({at.x + (++moves % 2), at.y});
        if (!KorrinAnswers()) ++unanswered;
        return BoxText(L"编辑框_窗口_句柄") == expected;
      },
      20000))
      << "the slow window was never described";
  EXPECT_EQ(unanswered, 0) << "Korrin did not answer within 500 ms " << unanswered << " times in " << moves << " moves";
  EXPECT_TRUE(drive::WaitUntil([&] { return BoxText(L"编辑框_控件内容") == L"慢慢给的文字"; }, 5000));

  // Onto the target's main window: once its frame blinks, the pick's
  // target is the main window (the move describes the slow control, as the
  // target stood before it); one more move asks about the main window, and
  // the release follows at once, while the slow control is still asked.
  const RECT r = drive::ScreenRect(target_main);
  const POINT on_main{r.right - 20, r.bottom - 15};
  HDC screen = GetDC(nullptr);
  const COLORREF corner = GetPixel(screen, r.left + 1, r.top + 1);
  drive::MouseMove(on_main);
  EXPECT_TRUE(drive::WaitUntil([&] { return GetPixel(screen, r.left + 1, r.top + 1) == (corner ^ 0xFFFFFF); }, 3000));
  ReleaseDC(nullptr, screen);
  drive::MouseMove({on_main.x + 1, on_main.y});
  drive::MouseUp();
  EXPECT_TRUE(KorrinAnswers());
  EXPECT_TRUE(drive::WaitUntil([&] { return BoxText(L"编辑框_窗口_句柄") == W(spy::HandleText(target_main)); }, 10000));
  EXPECT_EQ(BoxText(L"编辑框_窗口_顶级句柄"), W(spy::HandleText(target_main)));
  EXPECT_EQ(BoxText(L"编辑框_窗口标题"), L"探测目标");
  HWND tree = Box(L"树型框1");
  const auto listed = static_cast<size_t>(spy::ListWindowTree(target_main).size());
  EXPECT_TRUE(drive::WaitUntil([&] { return static_cast<size_t>(drive::Ask(tree, TVM_GETCOUNT, 0, 0)) == listed; }))
      << "the tree lists " << drive::Ask(tree, TVM_GETCOUNT, 0, 0) << " windows, the main window has " << listed;
}

// Korrin's SendMessage of "关闭窗口" to a window that asks in a message box
// before it closes: the window's thread takes messages all the while, so
// only a wait of Korrin's own could hold it. Korrin takes clicks, says the
// send is under way, tells the user the window does not answer, and shows
// the answer once the box is closed.
TEST_F(SpyTest, SendingToAWindowThatAsksBeforeClosingNeverHoldsKorrin) {
  HWND asking = TargetOpens(L"KorrinSpyTargetAskOnClose");
  ASSERT_TRUE(IsWindow(asking));
  ASSERT_TRUE(TakesClicks(1));
  drive::SelectComboItem(Box(L"组合框_句柄_消息_发送方式"), 0);
  drive::SelectComboItem(Box(L"组合框_句柄_消息_消息"), 1);
  SetBox(L"编辑框_句柄_消息_句柄", W(spy::HandleText(asking)));
  HWND send = Box(L"超级按钮_句柄_消息_发送");
  Press(L"超级按钮_句柄_消息_发送");
  HWND question = drive::WaitMessageBox(*target, 5000);
  ASSERT_TRUE(question) << "the window never asked";
  EXPECT_EQ(drive::MessageBoxText(question), L"真的关闭吗？");
  EXPECT_TRUE(KorrinAnswers());
  EXPECT_TRUE(TakesClicks(1));
  EXPECT_FALSE(IsWindowEnabled(send)) << "a second send waits until the window has answered the first";
  HWND result = Box(L"标签_消息结果");
  ASSERT_TRUE(result);
  EXPECT_EQ(drive::Text(result), L"等待窗口处理消息…");
  HWND notice = drive::WaitMessageBox(*korrin, 6000);
  ASSERT_TRUE(notice) << "the user is never told";
  EXPECT_EQ(drive::MessageBoxText(notice), L"该窗口没有响应");
  drive::Screenshot(main, drive::ShotPath(L"spy-send-no-answer.png"));
  drive::AnswerMessageBox(notice);
  EXPECT_TRUE(KorrinAnswers());
  drive::AnswerMessageBox(question, IDOK);
  EXPECT_TRUE(drive::WaitUntil([&] { return !IsWindow(asking); }));
  EXPECT_TRUE(drive::WaitUntil([&] { return drive::Text(result) == L"窗口已处理，返回值 0"; }, 5000))
      << ui::Gbk(drive::Text(result));
  EXPECT_TRUE(IsWindowEnabled(send));
  drive::Screenshot(main, drive::ShotPath(L"spy-send-answered.png"));
}

// "更改" of the title and of the content, for windows whose thread does not
// answer: Korrin takes clicks, tells the user, and the texts arrive when
// the target answers again.
TEST_F(SpyTest, NewTextsForAHungWindowNeverHoldKorrin) {
  HWND button = TargetChild(kCountButton), edit = TargetChild(kEdit);
  Pick(Centre(button));
  ASSERT_EQ(BoxText(L"编辑框_窗口_句柄"), W(spy::HandleText(button)));
  ui::Handle wake = HangTarget(120000);
  ASSERT_TRUE(wake) << "the target does not answer now";
  const struct {
    HWND window;
    const wchar_t *box, *button, *text;
  } changes[] = {{button, L"编辑框_窗口标题", L"超级按钮_窗口_标题", L"醒来的标题"},
                 {edit, L"编辑框_控件内容", L"超级按钮_窗口_控件内容", L"醒来的内容"}};
  for (const auto& change : changes) {
    SetBox(L"编辑框_窗口_句柄", W(spy::HandleText(change.window)));
    SetBox(change.box, change.text);
    Press(change.button);
    EXPECT_TRUE(KorrinAnswers()) << ui::Gbk(change.button);
    EXPECT_TRUE(TakesClicks(0)) << ui::Gbk(change.button);
    HWND notice = drive::WaitMessageBox(*korrin, 6000);
    ASSERT_TRUE(notice) << ui::Gbk(change.button) << ": the user is never told";
    EXPECT_EQ(drive::MessageBoxText(notice), L"该窗口没有响应");
    drive::AnswerMessageBox(notice);
  }
  SetEvent(wake.get());
  for (const auto& change : changes)
    EXPECT_TRUE(drive::WaitUntil([&] { return drive::Text(change.window) == change.text; }, 10000))
        << ui::Gbk(change.text);
}

// The spy's own windows over its page, the properties and the message log,
// close on Esc and on Alt+F4 as dialogs do, whichever of their lists and
// boxes has the focus, and the keys reach nothing below: the target keeps
// its styles (a key that reached the style list could change them) and the
// spy page its boxes, checked once a key typed into the page afterwards has
// arrived.
TEST_F(SpyTest, ThePropertiesAndTheLogCloseOnEscAndAltF4LeavingTheSpyPageAsItWas) {
  const struct {
    const wchar_t* button;   // opens the window
    const wchar_t* control;  // has the focus when the key comes
    WORD key;
    std::initializer_list<WORD> modifiers;
  } cases[] = {
      {L"超级按钮_属性", L"超级列表框_窗口样式", VK_ESCAPE, {}},
      {L"超级按钮_属性", L"超级列表框_扩展样式", VK_F4, {VK_MENU}},
      {L"超级按钮_属性", L"按钮_刷新", VK_ESCAPE, {}},
      {L"超级按钮_消息记录", L"列表框_消息", VK_ESCAPE, {}},
      {L"超级按钮_消息记录", L"编辑框_最多条数", VK_ESCAPE, {}},
      {L"超级按钮_消息记录", L"选择框_鼠标", VK_F4, {VK_MENU}},
  };
  const std::wstring handle = W(spy::HandleText(target_main));
  SetBox(L"编辑框_窗口_句柄", handle);
  const LONG_PTR style = GetWindowLongPtrW(target_main, GWL_STYLE);
  const LONG_PTR ex_style = GetWindowLongPtrW(target_main, GWL_EXSTYLE);
  for (const auto& c : cases) {
    SCOPED_TRACE(ui::Gbk(c.button) + " " + ui::Gbk(c.control) + (c.key == VK_ESCAPE ? " Esc" : " Alt+F4"));
    Press(c.button);
    HWND control = korrin->WaitControl(c.control);
    ASSERT_TRUE(control);
    HWND window = GetAncestor(control, GA_ROOT);
    // Ready: the styles listed, or the log's hooks in (a message shows).
    if (HWND styles = drive::Find(window, L"超级列表框_窗口样式")) {
      ASSERT_TRUE(drive::WaitUntil([&] { return drive::ListCount(styles) > 0; }));
    } else {
      HWND lines = drive::Find(window, L"列表框_消息");
      ASSERT_TRUE(drive::WaitUntil(
          [&] {
            SendMessageW(target_main, WM_NULL, 0, 0);
            return drive::ListCount(lines) > 0;
          },
          15000));
    }
    drive::FocusWindow(control);
    drive::PressKey(c.key, c.modifiers);
    EXPECT_TRUE(drive::WaitUntil([&] { return !IsWindow(window); }));
    HWND title = Box(L"编辑框_窗口标题");
    drive::SetText(title, L"");
    drive::FocusWindow(title);
    drive::TypeText(L"后");
    EXPECT_TRUE(drive::WaitUntil([&] { return BoxText(L"编辑框_窗口标题") == L"后"; })) << "the spy page takes keys";
    EXPECT_EQ(BoxText(L"编辑框_窗口_句柄"), handle);
    EXPECT_EQ(GetWindowLongPtrW(target_main, GWL_STYLE), style);
    EXPECT_EQ(GetWindowLongPtrW(target_main, GWL_EXSTYLE), ex_style);
  }
}

// The message log of the window in the handle box: a scripted sequence sent
// and posted to the target from this process, listed in order, decoded,
// with the answers of the sent ones; the keyboard group alone shows the key.
class MessageLogTest : public SpyTest {
 protected:
  void OpenLog() {
    SetBox(L"编辑框_窗口_句柄", W(spy::HandleText(target_main)));
    Press(L"超级按钮_消息记录");
    ASSERT_TRUE(log_list = korrin->WaitControl(L"列表框_消息"));
    // Hooked once a message shows: WM_NULL until one does, then a clean
    // list. The clear has been handled when a line listed before it has
    // gone: one of a message sent once, after every WM_NULL.
    ASSERT_TRUE(drive::WaitUntil(
        [&] {
          SendMessageW(target_main, WM_NULL, 0, 0);
          return drive::ListCount(log_list) > 0;
        },
        15000));
    SendMessageW(target_main, WM_USER + 99, 0, 0);
    ASSERT_TRUE(WaitLine({L"R  WM_USER+99"}));
    Press(L"按钮_清空");
    ASSERT_TRUE(drive::WaitUntil([&] { return LineWith(Lines(), {L"WM_USER+99"}) < 0; })) << "the list was cleared";
  }
  // Closes the log window as its close box does, and waits until it is gone.
  void CloseLog() {
    HWND log_window = GetAncestor(log_list, GA_ROOT);
    PostMessageW(log_window, WM_CLOSE, 0, 0);
    ASSERT_TRUE(drive::WaitUntil([&] { return !IsWindow(log_window); }));
  }
  // Whether the target still answers and handles its messages: a new title
  // sent to it is its title.
  ::testing::AssertionResult TargetTakesTitle(const wchar_t* text) {
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(target_main, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000,
                             &answer))
      return ::testing::AssertionFailure() << "the target does not answer";
    wchar_t title[32] = {};
    GetWindowTextW(target_main, title, 32);
    if (std::wstring(title) != text) return ::testing::AssertionFailure() << "its title is " << ui::Gbk(title);
    return ::testing::AssertionSuccess();
  }
  std::vector<std::wstring> Lines() const { return drive::ListBoxItems(log_list); }
  bool WaitLine(std::initializer_list<std::wstring> parts) const {
    return drive::WaitUntil([&] { return LineWith(Lines(), parts) >= 0; }, 10000);
  }
  // The index of the first line from `from` holding every part; -1 if none.
  int LineWith(const std::vector<std::wstring>& lines, std::initializer_list<std::wstring> parts, int from = 0) const {
    if (from < 0) return -1;
    for (int i = from; i < static_cast<int>(lines.size()); ++i) {
      bool all = true;
      for (const auto& p : parts) all = all && lines[static_cast<size_t>(i)].find(p) != std::wstring::npos;
      if (all) return i;
    }
    return -1;
  }
  // Sends and posts the script to the target and checks the log lists it
  // in order, decoded, with the answers of the sent ones.
  void ExpectScriptLogged() {
    const UINT registered = RegisterWindowMessageW(L"KorrinLogTest");
    SendMessageW(target_main, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"中文标题"));
    SendMessageW(target_main, WM_KEYDOWN, 'A', 0x001E0001);
    // A posted message is taken after the sent ones waiting: it is let
    // through before the next is sent, so the order is the script's.
    PostMessageW(target_main, WM_COMMAND, MAKEWPARAM(4001, 0), 0);
    ASSERT_TRUE(WaitLine({L"P  WM_COMMAND"}));
    SendMessageW(target_main, WM_SIZE, SIZE_RESTORED, MAKELPARAM(300, 200));
    SendMessageW(target_main, registered, 7, 9);
    wchar_t title[32] = {};
    GetWindowTextW(target_main, title, 32);
    EXPECT_STREQ(title, L"中文标题") << "the target handled it as ever";
    ASSERT_TRUE(WaitLine({L"R  KorrinLogTest"}));
    const auto lines = Lines();
    const int settext = LineWith(lines, {L"S  WM_SETTEXT"});
    const int settext_done = LineWith(lines, {L"R  WM_SETTEXT", L"返回 0x", L"文本 \"中文标题\""}, settext);
    const int key = LineWith(lines, {L"S  WM_KEYDOWN", L"wParam 0x41", L"键码 65 A键", L"扫描码 30"}, settext_done);
    const int command = LineWith(lines, {L"P  WM_COMMAND", L"菜单 ID 4001"}, key);
    const int size = LineWith(lines, {L"S  WM_SIZE", L"SIZE_RESTORED 宽 300 高 200"}, command);
    const int custom = LineWith(lines, {L"S  KorrinLogTest", L"wParam 0x7", L"lParam 0x9"}, size);
    EXPECT_GT(LineWith(lines, {L"R  KorrinLogTest", L"返回 0x0"}, custom), custom) << "the answer of a sent one";
    EXPECT_GE(settext, 0);
    EXPECT_GT(settext_done, settext);
    EXPECT_GT(key, settext_done) << "in the order they came";
    EXPECT_GT(command, key);
    EXPECT_GT(size, command);
    EXPECT_GT(custom, size);
  }
  HWND log_list = nullptr;
};

TEST_F(MessageLogTest, ListsWhatTheWindowIsSentAndPostedInOrderDecoded) {
  OpenLog();
  ExpectScriptLogged();
  if (HasFatalFailure()) return;
  drive::Screenshot(GetAncestor(log_list, GA_ROOT), drive::ShotPath(L"spy-message-log.png"));

  for (const wchar_t* group : {L"选择框_鼠标", L"选择框_窗口", L"选择框_剪贴板", L"选择框_非客户区", L"选择框_其他"})
    drive::Click(korrin->Find(group));
  ASSERT_TRUE(drive::WaitUntil([&] { return LineWith(Lines(), {L"WM_SETTEXT"}) < 0; }));
  const auto keys = Lines();
  EXPECT_GE(LineWith(keys, {L"WM_KEYDOWN"}), 0);
  for (const auto& line : keys)
    EXPECT_TRUE(line.find(L"WM_KEYDOWN") != std::wstring::npos || line.find(L"FOCUS") != std::wstring::npos ||
                line.find(L"WM_CHAR") != std::wstring::npos || line.find(L"WM_IME") != std::wstring::npos ||
                line.find(L"WM_GETDLGCODE") != std::wstring::npos)
        << "not a keyboard message: " << line;
}

// Posted messages are logged once each, as the window handled them: none
// lost, none doubled, none listed as sent.
TEST_F(MessageLogTest, EveryPostedMessageIsLoggedOnceAsTheWindowHandledIt) {
  OpenLog();
  if (HasFatalFailure()) return;
  const UINT counted = RegisterWindowMessageW(L"KorrinSpyTargetCounted");
  const LRESULT before = SendMessageW(target_main, counted, 0, 0);
  constexpr int kPosted = 300;
  for (int i = 0; i < kPosted; ++i) ASSERT_TRUE(PostMessageW(target_main, WM_APP + 7, static_cast<WPARAM>(i), 0));
  // Taken after them: posted messages are taken in order.
  PostMessageW(target_main, WM_USER + 98, 0, 0);
  ASSERT_TRUE(WaitLine({L"P  WM_USER+98"}));
  EXPECT_EQ(SendMessageW(target_main, counted, 0, 0) - before, kPosted) << "the window handled each";
  std::set<std::wstring> parameters;
  int posted = 0, other = 0;
  for (const std::wstring& line : Lines()) {
    if (line.find(L"WM_APP+7") == std::wstring::npos) continue;
    if (line.find(L"P  WM_APP+7") == std::wstring::npos) {
      ++other;
      continue;
    }
    ++posted;
    const size_t at = line.find(L"wParam ");
    if (at != std::wstring::npos) parameters.insert(line.substr(at, line.find(L' ', at + 7) - at));
  }
  EXPECT_EQ(posted, kPosted) << "each posted message once";
  EXPECT_EQ(static_cast<int>(parameters.size()), kPosted) << "each of its own";
  EXPECT_EQ(other, 0) << "a posted message listed as sent or answered";
}

// The library of the other architecture, put in by the helper program of
// that architecture: the same script logged the same way.
TEST_F(MessageLogTest, LogsAWindowOfTheOtherArchitecture) {
  if (const char* why = std::getenv("KORRIN_NO_OTHER_ARCH")) GTEST_SKIP() << why;
  std::unique_ptr<drive::Program> other;
  target_main = spy_picking::StartTarget(&other, L"spy_target_other_arch.exe");
  ASSERT_TRUE(target_main);
  ASSERT_TRUE(core::OtherArchitecture(other->pid()));
  OpenLog();
  ExpectScriptLogged();
}

// Closing the log takes the hooks out of the target at once (the target's
// side says so in the block it shares with Korrin, and the window has its
// own procedure back); the target goes on.
TEST_F(MessageLogTest, ClosingTheLogTakesTheHooksAway) {
  const UINT own_procedure = RegisterWindowMessageW(L"KorrinSpyTargetOwnProcedure");
  EXPECT_EQ(SendMessageW(target_main, own_procedure, 0, 0), 1);
  OpenLog();
  EXPECT_EQ(SendMessageW(target_main, own_procedure, 0, 0), 2) << "wrapped while logged";
  const std::wstring name = spy::kLogControlName + std::to_wstring(target->pid());
  ui::Handle mapping(OpenFileMappingW(FILE_MAP_READ, FALSE, name.c_str()));
  ASSERT_TRUE(mapping);
  const auto* block = static_cast<const spy::LogControl*>(
      MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, sizeof(spy::LogControl)));
  ASSERT_TRUE(block);
  EXPECT_EQ(block->hooked, 1);
  CloseLog();
  EXPECT_TRUE(drive::WaitUntil([&] { return block->hooked == 0; }, 5000));
  EXPECT_EQ(block->armed, 0);
  EXPECT_EQ(block->receiver, 0) << "nowhere to deliver to";
  EXPECT_EQ(SendMessageW(target_main, own_procedure, 0, 0), 1) << "its own procedure back";
  UnmapViewOfFile(block);
  EXPECT_TRUE(TargetTakesTitle(L"关了"));
}

// The target wraps its window's procedure while it is logged: closing the
// log leaves the wrapper's chain whole (ours stays in it and only calls
// on), and a new log logs each message once through it.
TEST_F(MessageLogTest, ATargetThatWrapsItsWindowMeanwhileGoesOn) {
  OpenLog();
  EXPECT_EQ(SendMessageW(target_main, RegisterWindowMessageW(L"KorrinSpyTargetWrap"), 0, 0), 1);
  CloseLog();
  ASSERT_TRUE(TargetTakesTitle(L"包着"));

  OpenLog();
  SendMessageW(target_main, WM_USER + 9, 0, 0);
  // Every procedure in the chain logs the message before the first answer
  // is logged: once that is listed, a second logging would be too.
  ASSERT_TRUE(WaitLine({L"R  WM_USER+9"}));
  const auto lines = Lines();
  const int sent = LineWith(lines, {L"S  WM_USER+9"});
  EXPECT_GE(sent, 0);
  EXPECT_LT(LineWith(lines, {L"S  WM_USER+9"}, sent + 1), 0) << "logged once";
  EXPECT_TRUE(target->Running());
}

// A window of a process Korrin may not open (as one of a program run as
// administrator, or a protected one): the log says so and nothing else
// happens; the window goes on.
TEST_F(MessageLogTest, AWindowOfAProcessThatMayNotBeOpenedIsToldAsSuch) {
  std::unique_ptr<drive::Program> other = drive::Program::StartClosed(drive::TestDir(), L"spy_target.exe");
  ASSERT_TRUE(other);
  HWND closed = nullptr;
  ASSERT_TRUE(drive::WaitUntil([&] { return (closed = spy_picking::TargetWindow(*other, L"探测目标")) != nullptr; },
                               15000));
  SetBox(L"编辑框_窗口_句柄", W(spy::HandleText(closed)));
  Press(L"超级按钮_消息记录");
  HWND box = drive::WaitMessageBox(*korrin, 15000);
  ASSERT_TRUE(box);
  EXPECT_EQ(drive::MessageBoxText(box), L"无法记录这个窗口的消息：它属于以管理员身份运行或受保护的程序。");
  drive::AnswerMessageBox(box);
  EXPECT_TRUE(drive::WaitUntil([&] { return korrin->Find(L"列表框_消息") == nullptr; })) << "no log is left open";
  DWORD_PTR answer = 0;
  EXPECT_TRUE(SendMessageTimeoutW(closed, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer));
}

// A child's messages are logged once 包含子窗口 is ticked, not before.
TEST_F(MessageLogTest, ChildrenAreLoggedWhenAskedFor) {
  OpenLog();
  HWND edit = TargetChild(kEdit);
  wchar_t handle[24];
  swprintf(handle, 24, L"0x%lX  S", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(edit)));
  SendMessageW(edit, WM_USER + 7, 0, 0);
  SendMessageW(target_main, WM_USER + 8, 0, 0);
  ASSERT_TRUE(WaitLine({L"R  WM_USER+8"}));
  EXPECT_LT(LineWith(Lines(), {L"WM_USER+7"}), 0) << "a child, not asked for";
  drive::Click(korrin->Find(L"选择框_包含子窗口"));
  ASSERT_TRUE(drive::WaitUntil(
      [&] {
        SendMessageW(edit, WM_USER + 7, 0, 0);
        return LineWith(Lines(), {L"R  WM_USER+7"}) >= 0;
      },
      10000));
  EXPECT_GE(LineWith(Lines(), {handle, L"S  WM_USER+7"}), 0) << "under the child's handle " << ui::Gbk(handle);
}

// Asking again for a log of a program that has one brings that log
// forward: one process, one log.
TEST_F(MessageLogTest, AskingAgainBringsTheOpenLogForward) {
  OpenLog();
  SetBox(L"编辑框_窗口_句柄", W(spy::HandleText(TargetChild(kEdit))));  // a child of the same program
  Press(L"超级按钮_消息记录");
  HWND log_window = GetAncestor(log_list, GA_ROOT);
  EXPECT_TRUE(drive::WaitUntil([&] { return GetForegroundWindow() == log_window; }));
  int logs = 0;
  for (HWND w : korrin->Windows())
    if (drive::Find(w, L"列表框_消息")) ++logs;
  EXPECT_EQ(logs, 1);
  SendMessageW(target_main, WM_USER + 3, 0, 0);
  EXPECT_TRUE(WaitLine({L"R  WM_USER+3"})) << "and it goes on logging";
}

// A batch that names the logged process but not this log's session (any
// program on the desktop can send one) is refused, and counted.
TEST_F(MessageLogTest, ABatchWithoutTheSessionsTokenIsRefusedAndCounted) {
  OpenLog();
  spy::LogEntry forged;
  forged.window = reinterpret_cast<uintptr_t>(target_main);
  forged.message = WM_USER + 77;
  forged.delivery = spy::Delivery::kSent;
  std::vector<uint8_t> bytes;
  spy::EncodeLogBatch(target->pid(), 0, 0, {forged}, &bytes);
  COPYDATASTRUCT data{spy::kLogBatchKind, static_cast<DWORD>(bytes.size()), bytes.data()};
  HWND log_window = GetAncestor(log_list, GA_ROOT);
  EXPECT_EQ(drive::Ask(log_window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), FALSE);
  // A real message after it: once it is listed, the forged one would be too.
  ASSERT_TRUE(drive::MarkerArrived("a later message, logged", [&] { SendMessageW(target_main, WM_USER + 78, 0, 0); },
                                   [&] { return LineWith(Lines(), {L"R  WM_USER+78"}) >= 0; }));
  EXPECT_LT(LineWith(Lines(), {L"WM_USER+77"}), 0);
  EXPECT_TRUE(drive::WaitUntil(
      [&] { return drive::Text(korrin->Find(L"标签_记录状态")).find(L"拒收 1 批") != std::wstring::npos; }));
  drive::Screenshot(log_window, drive::ShotPath(L"spy-message-log-refused.png"));
}

// A program whose window thread is held in a library's start-up for longer
// than the log waits: the user is told, the program lives on and loads the
// log's library when its loader comes free, and asked again the log runs.
TEST_F(MessageLogTest, AProgramBusyInItsLoaderIsLeftWholeAndLoggedWhenAskedAgain) {
  const std::wstring name = L"Local\\KorrinSlowAttach." + std::to_wstring(target->pid());
  ui::Handle started(CreateEventW(nullptr, TRUE, FALSE, name.c_str()));
  PostMessageW(target_main, RegisterWindowMessageW(L"KorrinSpyTargetLoadSlow"), 13000, 0);
  ASSERT_EQ(WaitForSingleObject(started.get(), 15000), WAIT_OBJECT_0);
  SetBox(L"编辑框_窗口_句柄", W(spy::HandleText(target_main)));
  Press(L"超级按钮_消息记录");
  HWND box = drive::WaitMessageBox(*korrin, 20000);
  ASSERT_TRUE(box);
  EXPECT_NE(drive::MessageBoxText(box).find(L"10 秒内没有载入记录模块"), std::wstring::npos)
      << ui::Gbk(drive::MessageBoxText(box));
  drive::AnswerMessageBox(box);
  const std::wstring library = program.session->dir().path() + L"\\" + spy::kOwnLogLibrary;
  EXPECT_TRUE(drive::WaitUntil([&] { return core::HasModule(target->pid(), library) || !target->Running(); }, 30000));
  ASSERT_TRUE(target->Running());
  EXPECT_TRUE(TargetTakesTitle(L"醒了"));
  OpenLog();
  SendMessageW(target_main, WM_USER + 4, 0, 0);
  EXPECT_TRUE(WaitLine({L"R  WM_USER+4"}));
}

// A new limit takes effect when entered, not at each digit typed; the
// newest lines stay.
TEST_F(MessageLogTest, ALimitEnteredKeepsTheNewestLines) {
  OpenLog();
  for (UINT i = 1; i <= 5; ++i) SendMessageW(target_main, WM_USER + i, 0, 0);
  ASSERT_TRUE(WaitLine({L"R  WM_USER+5"}));
  HWND limit = korrin->Find(L"编辑框_最多条数");
  HWND status = korrin->Find(L"标签_记录状态");
  drive::FocusWindow(limit);
  drive::SetText(limit, L"4");
  // The list follows the log at each refresh: once a later message is
  // listed, a limit taken from the typing would have cut it.
  ASSERT_TRUE(drive::MarkerArrived("a later message, logged", [&] { SendMessageW(target_main, WM_USER + 6, 0, 0); },
                                   [&] { return LineWith(Lines(), {L"R  WM_USER+6"}) >= 0; }));
  EXPECT_GE(drive::ListCount(log_list), 12) << "nothing goes before Enter";
  EXPECT_EQ(drive::Text(status).find(L"上限 4"), std::wstring::npos) << ui::Gbk(drive::Text(status));
  drive::PressKey(VK_RETURN);
  ASSERT_TRUE(drive::WaitUntil([&] { return drive::ListCount(log_list) == 4; }));
  EXPECT_NE(Lines().back().find(L"R  WM_USER+6"), std::wstring::npos);
  EXPECT_NE(drive::Text(status).find(L"上限 4"), std::wstring::npos);
}

// The target goes on when Korrin is killed in the middle of a log: its
// hooks go, and it answers and handles its messages.
TEST_F(MessageLogTest, TheTargetSurvivesKorrinBeingKilled) {
  OpenLog();
  korrin->End();
  for (int i = 0; i < 50; ++i) PostMessageW(target_main, WM_NULL, 0, 0);
  DWORD_PTR answer = 0;
  EXPECT_TRUE(SendMessageTimeoutW(target_main, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer));
  EXPECT_TRUE(TargetTakesTitle(L"还在"));
  EXPECT_TRUE(target->Running());
}

}  // namespace

// The properties window of a window of the target: its styles as ticked
// boxes that change them, its class, properties and process.
class PropertiesTest : public SpyTest {
 protected:
  // Opens the properties of the window and waits until its styles show.
  HWND Open(HWND window) {
    SetBox(L"编辑框_窗口_句柄", W(spy::HandleText(window)));
    Press(L"超级按钮_属性");
    HWND list = korrin->WaitControl(L"超级列表框_窗口样式");
    EXPECT_TRUE(list && drive::WaitUntil([&] { return drive::ListCount(list) > 0; }));
    return list;
  }
  void Close(HWND any) {
    HWND window = GetAncestor(any, GA_ROOT);
    PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_TRUE(drive::WaitUntil([&] { return !IsWindow(window); }));
  }
  static int RowOf(HWND list, const std::wstring& first_cell) {
    for (int row = 0; row < drive::ListCount(list); ++row)
      if (drive::ListViewCell(list, row, 0) == first_cell) return row;
    return -1;
  }
  static std::wstring Value(HWND list, const std::wstring& label) {
    const int row = RowOf(list, label);
    return row < 0 ? L"(no row " + label + L")" : drive::ListViewCell(list, row, 1);
  }
  static bool Ticked(HWND list, int row) {
    return (drive::Ask(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK) >> 12) == 2;
  }
  static bool Ticked(HWND list, const std::wstring& name) { return Ticked(list, RowOf(list, name)); }
  // A real click on the row's check box, at the left end of the row.
  static void ClickBox(HWND list, int row) {
    drive::Ask(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
    const RECT r = drive::ListViewRowRect(list, row);
    drive::ClickAt(list, r.left + 9, (r.top + r.bottom) / 2);
  }
  // The page of the properties window's tabs.
  void ShowPage(int page) {
    HWND tabs = korrin->Find(L"选择夹_属性");
    const RECT r = drive::TabRect(tabs, page);
    drive::ClickAt(tabs, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    EXPECT_TRUE(drive::WaitUntil([&] { return drive::Ask(tabs, TCM_GETCURSEL, 0, 0) == page; }));
  }
};

TEST_F(PropertiesTest, StylesShowByNameAndChangeTheWindowAndTheOtherPagesDescribeIt) {
  const auto edit = reinterpret_cast<HWND>(
      drive::Ask(target_main, RegisterWindowMessageW(L"KorrinSpyTargetPropertiesWindow"), 0, 0));
  ASSERT_TRUE(IsWindow(edit));
  HWND styles = Open(edit);
  ASSERT_TRUE(styles);
  for (const wchar_t* name : {L"ES_MULTILINE", L"ES_READONLY", L"WS_VSCROLL", L"WS_CHILD", L"WS_VISIBLE"})
    EXPECT_TRUE(Ticked(styles, name)) << ui::Gbk(name);
  for (const wchar_t* name : {L"ES_PASSWORD", L"WS_HSCROLL", L"ES_NUMBER"}) EXPECT_FALSE(Ticked(styles, name)) << ui::Gbk(name);
  EXPECT_NE(drive::Text(korrin->Find(L"标签_窗口样式值")).find(L"GWL_STYLE = 0x"), std::wstring::npos);
  drive::Screenshot(GetAncestor(styles, GA_ROOT), drive::ShotPath(L"spy-properties-styles.png"));

  // Read-only cleared by a click: the box shows what the edit box took,
  // and typing reaches it.
  ClickBox(styles, RowOf(styles, L"ES_READONLY"));
  EXPECT_TRUE(drive::WaitUntil([&] { return !(GetWindowLongPtrW(edit, GWL_STYLE) & ES_READONLY); }));
  EXPECT_TRUE(drive::WaitUntil([&] { return !Ticked(styles, L"ES_READONLY"); }));
  EXPECT_TRUE(drive::WaitUntil(
      [&] { return drive::Text(korrin->Find(L"标签_属性状态")) == L"已清除 ES_READONLY"; }));
  SendMessageW(edit, WM_CHAR, L'字', 0);
  EXPECT_NE(drive::Text(edit).find(L'字'), std::wstring::npos) << ui::Gbk(drive::Text(edit));

  ShowPage(1);
  HWND window_class = korrin->Find(L"超级列表框_类");
  EXPECT_EQ(Value(window_class, L"类名"), L"Edit");
  EXPECT_EQ(Value(window_class, L"子类化").substr(0, 1), L"是") << ui::Gbk(Value(window_class, L"子类化"));
  EXPECT_NE(Value(window_class, L"窗口过程"), Value(window_class, L"类过程"));
  ShowPage(2);
  HWND properties = korrin->Find(L"超级列表框_属性表");
  EXPECT_EQ(Value(properties, L"KorrinTestProperty"), sizeof(void*) == 8 ? L"0x0000000000001234" : L"0x00001234");
  ShowPage(3);
  HWND process = korrin->Find(L"超级列表框_进程");
  EXPECT_EQ(Value(process, L"进程 ID").substr(0, std::to_wstring(target->pid()).size() + 1),
            std::to_wstring(target->pid()) + L" ");
  EXPECT_NE(Value(process, L"程序路径").find(L"spy_target.exe"), std::wstring::npos);
  EXPECT_NE(Value(process, L"命令行").find(L"spy_target.exe"), std::wstring::npos);
  EXPECT_EQ(Value(process, L"位数"), sizeof(void*) == 8 ? L"64 位" : L"32 位");
  drive::Screenshot(GetAncestor(styles, GA_ROOT), drive::ShotPath(L"spy-properties-process.png"));
  Close(styles);

  // The layered window holding it.
  HWND top = GetParent(edit);
  styles = Open(top);
  ASSERT_TRUE(styles);
  HWND extended = korrin->Find(L"超级列表框_扩展样式");
  EXPECT_TRUE(drive::WaitUntil([&] { return Ticked(extended, L"WS_EX_LAYERED"); }));
  EXPECT_TRUE(Ticked(styles, L"WS_POPUP"));
  EXPECT_GE(RowOf(styles, L"WS_MAXIMIZEBOX"), 0) << "a top window's bit is named so";
  EXPECT_LT(RowOf(styles, L"WS_TABSTOP"), 0);

  // With the target hung, a change waits on a worker: Korrin answers at
  // once, says after a while that the window does not, and the change is
  // made when it answers again.
  ui::Handle wake = HangTarget(60000);
  ASSERT_TRUE(wake);
  ClickBox(styles, RowOf(styles, L"WS_THICKFRAME"));
  const ULONGLONG asked = GetTickCount64();
  DWORD_PTR answer = 0;
  EXPECT_TRUE(SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_NORMAL, 100, &answer)) << "Korrin answers";
  EXPECT_LT(GetTickCount64() - asked, 100u);
  EXPECT_TRUE(drive::WaitUntil(
      [&] { return drive::Text(korrin->Find(L"标签_属性状态")).find(L"没有响应") != std::wstring::npos; }, 10000));
  SetEvent(wake.get());
  EXPECT_TRUE(drive::WaitUntil([&] { return (GetWindowLongPtrW(top, GWL_STYLE) & WS_THICKFRAME) != 0; }, 10000));
  EXPECT_TRUE(drive::WaitUntil([&] { return Ticked(styles, L"WS_THICKFRAME"); }, 10000));
}

// A program whose window's properties were read inside it (under Wine the
// system tells another program neither procedure, so the spy's library is
// put into the program for them), then Korrin updated: the library's file
// in Korrin's folder is another build now, whose functions lie elsewhere,
// while the program keeps the build it loaded. Korrin, started again, asks
// about the same window: the program runs on, and the window's procedure
// is said to be unreadable for that reason. The offset read from the new
// file, added to where the old build lies, ran into nothing, and the
// program died of a page fault.
class UpdatedLibraryTest : public PropertiesTest {};

TEST_F(UpdatedLibraryTest, AProgramAskedBeforeAnUpdateRunsOnWhenAskedAfterIt) {
  const auto edit = reinterpret_cast<HWND>(
      drive::Ask(target_main, RegisterWindowMessageW(L"KorrinSpyTargetPropertiesWindow"), 0, 0));
  ASSERT_TRUE(IsWindow(edit));
  HWND styles = Open(edit);
  ASSERT_TRUE(styles);
  ShowPage(1);
  const std::wstring read_before = Value(korrin->Find(L"超级列表框_类"), L"窗口过程");
  Close(styles);
  const std::wstring library = program.session->dir().path() + L"\\" + spy::kOwnLogLibrary;
  if (!core::HasModule(target->pid(), library))
    GTEST_SKIP() << "the system told the procedures (" << ui::Gbk(read_before) << "): no library went in";
  EXPECT_NE(read_before.find(L"在目标进程中读取"), std::wstring::npos) << ui::Gbk(read_before);

  // The update, as the updater makes it: the file in use moved aside, the
  // new one put in its place.
  program.session->End();
  const std::wstring moved = drive::TestDir() + L"\\moved\\" + spy::kOwnLogLibrary;
  ASSERT_TRUE(MoveFileExW(library.c_str(), (library + L".old").c_str(), 0));
  ASSERT_TRUE(CopyFileW(moved.c_str(), library.c_str(), FALSE));
  ASSERT_TRUE(program.session->Start(L"顶部导航4"));
  korrin = &program.session->program();
  main = program.session->main();
  program.spy = program.session->Find(L"窗口_窗口探测");
  ASSERT_TRUE(program.spy);

  styles = Open(edit);
  ASSERT_TRUE(styles);
  ShowPage(1);
  const std::wstring read_after = Value(korrin->Find(L"超级列表框_类"), L"窗口过程");
  DWORD_PTR answer = 0;
  EXPECT_TRUE(SendMessageTimeoutW(target_main, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &answer)) << "the program answers";
  EXPECT_TRUE(target->Running());
  EXPECT_NE(read_after.find(L"更新前"), std::wstring::npos) << ui::Gbk(read_after);
  drive::Screenshot(GetAncestor(styles, GA_ROOT), drive::ShotPath(L"spy-properties-earlier-library.png"));
}
