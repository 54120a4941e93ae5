// The spy's number texts, content capping, the picker's questions, frame
// and bounded reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "core/numbers.h"
#include "spy/message_sender.h"
#include "spy/picker_reads.h"
#include "spy/spy_core.h"
#include "spy/window_ops.h"
#include "testsupport/driver.h"
#include "ui/text.h"

namespace {

// Both readers skip leading blanks, take full-width digits and stop at the first character that
// does not fit, giving 0 when nothing was read: "12abc" is 12, "0x1F" is 0. The integer drops the
// fraction towards zero and keeps the low 32 bits, so 4294967296 becomes 0 and 4294967295 becomes
// -1.
TEST(Numbers, TypedNumbersReadLikeADecimalRealFromTheStart) {
  struct Case {
    const char* text;
    double number;
    int32_t integer;
  } cases[] = {
      {"123", 123, 123},          {"-1", -1, -1},     {"12.9", 12.9, 12},     {"-12.9", -12.9, -12},
      {"１２３", 123, 123},       {"－５", -5, -5},   {"１２．５", 12.5, 12}, {"12abc", 12, 12},
      {"abc", 0, 0},              {"", 0, 0},         {"  42", 42, 42},       {"4294967296", 4294967296.0, 0},
      {"4294967295", 4294967295.0, -1}, {"0x1F", 0, 0}, {"1e3", 1000, 1000},  {"inf", 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(core::ReadNumber(c.text), c.number) << c.text;
    EXPECT_EQ(core::ReadInt(c.text), c.integer) << c.text;
  }
}

TEST(Numbers, HandlesAreSigned32BitTextsThatConvertBack) {
  // The last value passes through int32_t so that a 64-bit build sign-extends it; its text is
  // negative and must convert back to that same extended handle.
  const intptr_t values[] = {0, 0x10086, 0x7fffffff, -2, static_cast<intptr_t>(static_cast<int32_t>(0x80000010))};
  for (intptr_t v : values) {
    HWND h = reinterpret_cast<HWND>(v);
    EXPECT_EQ(spy::HandleFromText(spy::HandleText(h)), h) << v;
  }
  EXPECT_EQ(spy::HandleText(reinterpret_cast<HWND>(static_cast<intptr_t>(-2))), "-2");
  EXPECT_EQ(spy::HandleText(reinterpret_cast<HWND>(0x10086)), "65670");
}

// The note appears from 50000 bytes on, and its number is the length minus 50000 plus 1: 50000
// gives 1, 50003 gives 4, 60000 gives 10001.
TEST(Content, TextsAreCappedAtACharacterBoundaryWithANote) {
  const std::string short_text(49999, 'a');
  EXPECT_EQ(spy::CapControlText(short_text, 49999), short_text);
  // Exactly 50000 bytes ending with a whole character: kept whole, count 1.
  const std::string exact = std::string(49998, 'a') + "中";
  EXPECT_EQ(spy::CapControlText(exact, 50000), exact + "...后面略掉1个字符...");
  // A character split by the cap is dropped whole.
  const std::string split = std::string(49999, 'a') + "中文";
  // Byte 50000 would be the first half of 中, so only the 49999 letters before it are kept.
  EXPECT_EQ(spy::CapControlText(split, 50003), std::string(49999, 'a') + "...后面略掉4个字符...");
  const std::string longer = std::string(60000, 'b');
  EXPECT_EQ(spy::CapControlText(longer, 60000), std::string(50000, 'b') + "...后面略掉10001个字符...");
}

// A window on a thread of its own that can be made to stop answering.
class OtherThreadWindow {
 public:
  // The window is created inside the thread because its messages go to the thread that created it.
  // ready_ is set after the id and the handle are written, so once the constructor sees it, both
  // can be read from the test's thread.
  OtherThreadWindow() {
    thread_ = std::thread([this] {
      thread_id_ = GetCurrentThreadId();
      hwnd_ = CreateWindowExW(0, L"Edit", L"另一线程的文字", WS_POPUP, 0, 0, 100, 20, nullptr, nullptr, nullptr, nullptr);
      ready_ = true;
      MSG msg;
      while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        // Caught in the loop and never dispatched: during the sleep the thread takes no messages,
        // so anything sent to its window has to wait.
        if (msg.message == WM_APP) {
          hanging_ = true;
          Sleep(3000);
          hanging_ = false;
          continue;
        }
        DispatchMessageW(&msg);
      }
      // Only the thread that created a window may destroy it, so this happens here and not in the
      // destructor.
      DestroyWindow(hwnd_);
    });
    while (!ready_) Sleep(5);
  }
  // WM_QUIT ends the message loop. After Hang() the join also waits for what is left of the
  // 3-second sleep.
  ~OtherThreadWindow() {
    PostThreadMessageW(thread_id_, WM_QUIT, 0, 0);
    thread_.join();
  }
  HWND hwnd() const { return hwnd_; }
  // Returns once the window's thread has stopped answering.
  void Hang() {
    // Posted, because a sent message would go straight to the window procedure and never come out
    // of GetMessageW.
    PostMessageW(hwnd_, WM_APP, 0, 0);
    while (!hanging_) Sleep(1);
  }

 private:
  // Assigned in the constructor's body, when the members below are already initialized; the thread
  // writes to them at once.
  std::thread thread_;
  HWND hwnd_ = nullptr;
  DWORD thread_id_ = 0;
  std::atomic<bool> ready_{false};
  std::atomic<bool> hanging_{false};
};

TEST(Content, AHungWindowGivesAnEmptyTextQuickly) {
  OtherThreadWindow other;
  spy::TextReads reads;
  EXPECT_EQ(spy::ReadControlContent(other.hwnd(), &reads), "另一线程的文字");
  other.Hang();
  const ULONGLONG start = GetTickCount64();
  EXPECT_EQ(spy::ReadControlContent(other.hwnd(), &reads, 300), "");
  EXPECT_LT(GetTickCount64() - start, 1500u) << "the read gave up instead of waiting for the thread";
  // Not asked again: a picker dragged over its windows would otherwise wait
  // that long at every move.
  EXPECT_EQ(reads.silent_thread, GetWindowThreadProcessId(other.hwnd(), nullptr));
  reads.silent_thread = 0;
  EXPECT_EQ(spy::ReadControlContent(nullptr, &reads), "");
  EXPECT_EQ(reads.silent_thread, 0u) << "no window is no silent thread";
}

// A window that claims a text length of its own choosing and gives as
// much of the text it really holds as the buffer takes; it keeps the
// largest buffer it was asked to fill.
class ClaimingWindow {
 public:
  ClaimingWindow(LRESULT claimed, std::wstring held) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KorrinTestClaimingWindow";
    RegisterClassW(&wc);
    claimed_ = claimed;
    held_ = std::move(held);
    largest_asked_ = 0;
    hwnd_ = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
  }
  ~ClaimingWindow() { DestroyWindow(hwnd_); }
  HWND hwnd() const { return hwnd_; }
  static WPARAM largest_asked() { return largest_asked_; }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_GETTEXTLENGTH) return claimed_;
    if (msg == WM_GETTEXT) {
      largest_asked_ = std::max(largest_asked_, wp);
      if (wp == 0) return 0;
      const size_t n = std::min<size_t>(wp - 1, held_.size());
      std::copy(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(n), reinterpret_cast<wchar_t*>(lp));
      reinterpret_cast<wchar_t*>(lp)[n] = L'\0';
      return static_cast<LRESULT>(n);
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
  }
  static inline LRESULT claimed_ = 0;
  static inline std::wstring held_;
  static inline WPARAM largest_asked_ = 0;
  HWND hwnd_ = nullptr;
};

// What a window says its length is decides the note, never how much is
// asked for: no more than the cap keeps is read, whatever it claims.
TEST(Content, AClaimedLengthIsCountedNeverAllocated) {
  const std::string capped_x = std::string(50000, 'x'), capped_zh = [] {
    std::string s;
    for (int i = 0; i < 25000; ++i) s += "中";
    return s;
  }();
  const struct Case {
    const char* what;
    LRESULT claimed;
    std::wstring held;
    std::string expected;
  } cases[] = {
      {"claims 0x7FFFFFFF, holds 1 MB", 0x7FFFFFFF, std::wstring(1 << 20, L'x'),
       capped_x + "...后面略掉2147433648个字符..."},
      {"claims 0x7FFFFFFF, holds three", 0x7FFFFFFF, L"abc", "abc...后面略掉2147433648个字符..."},
      {"claims a negative length", -1, L"abc", ""},
      {"claims less than it holds", 5, L"abcdefgh", "abcde"},
      // The characters beyond what is read count one each: 9999 unread,
      // the 50002 bytes of the 25001 characters read past the cap, and the
      // terminator.
      {"60000 Chinese characters", 60000, std::wstring(60000, L'中'), capped_zh + "...后面略掉60002个字符..."},
  };
  for (const Case& c : cases) {
    ClaimingWindow window(c.claimed, c.held);
    spy::TextReads reads;
    std::string text;
    EXPECT_NO_THROW(text = spy::ReadControlContent(window.hwnd(), &reads)) << c.what;
    EXPECT_TRUE(text == c.expected) << c.what << ": " << text.size() << " bytes";
    EXPECT_LE(ClaimingWindow::largest_asked(), static_cast<WPARAM>(spy::kContentCap + 2)) << c.what;
  }
}

TEST(MessageSender, SendingToAHungWindowGivesUpAndTheTextArrivesWhenItAnswers) {
  OtherThreadWindow other;
  spy::TextReads reads;
  spy::SendWindowMessage(spy::SendMode::Send, other.hwnd(), WM_SETTEXT, 0, "Tavel科技", 300);
  EXPECT_EQ(spy::ReadControlContent(other.hwnd(), &reads), "Tavel科技");
  other.Hang();
  const ULONGLONG start = GetTickCount64();
  spy::SendWindowMessage(spy::SendMode::Send, other.hwnd(), WM_SETTEXT, 0, "x", 300);
  EXPECT_LT(GetTickCount64() - start, 1500u) << "sending gave up instead of waiting for the thread";
}

// ---- The picker's questions, answered later

HWND Window(intptr_t n) { return reinterpret_cast<HWND>(n); }

TEST(PickerReads, MovesWhileAQuestionIsOutLeaveOnlyTheLastWaiting) {
  spy::PickerReads reads;
  spy::PickerReads::Question sent;
  ASSERT_TRUE(reads.Ask(Window(1), {1, 1}, &sent));
  EXPECT_EQ(sent.hwnd, Window(1));
  const unsigned first = sent.number;
  spy::PickerReads::Question not_sent;
  EXPECT_FALSE(reads.Ask(Window(2), {2, 2}, &not_sent)) << "one question out at a time";
  EXPECT_FALSE(reads.Ask(Window(3), {3, 3}, &not_sent));
  spy::PickerReads::AfterAnswer after = reads.Answered(first);
  EXPECT_TRUE(after.show);
  ASSERT_TRUE(after.send);
  EXPECT_EQ(after.question.hwnd, Window(3)) << "the last move's question, not the one it replaced";
  EXPECT_EQ(after.question.cursor.x, 3);
  after = reads.Answered(after.question.number);
  EXPECT_TRUE(after.show);
  EXPECT_FALSE(after.send) << "nothing waits";
  EXPECT_TRUE(reads.Ask(Window(4), {4, 4}, &sent)) << "none out: sent at once";
}

TEST(PickerReads, AnAnswerOlderThanOneShownIsDropped) {
  spy::PickerReads reads;
  spy::PickerReads::Question out, waiting;
  ASSERT_TRUE(reads.Ask(Window(1), {}, &out));
  EXPECT_FALSE(reads.Ask(Window(2), {}, &waiting));
  reads.AnsweredHere();  // the drag went on over a window of the spy's own thread
  const spy::PickerReads::AfterAnswer after = reads.Answered(out.number);
  EXPECT_FALSE(after.show) << "the older answer would cover the newer one";
  EXPECT_FALSE(after.send) << "the question waiting was older than the one answered here";
}

// The release lists the tree once the boxes describe the newest window
// asked about, not before and not from an older answer.
TEST(PickerReads, TheReleaseListsTheTreeWithTheLastAnswer) {
  const struct Case {
    const char* what;
    int asked;          // questions asked by moves before the release
    bool answered_here;  // and then one answered on the window's thread
    bool tree_at_release;
  } cases[] = {
      {"nothing asked", 0, false, true},
      {"one out", 1, false, false},
      {"one out, one waiting", 2, false, false},
      {"one out, then one answered here", 1, true, true},
  };
  for (const Case& c : cases) {
    spy::PickerReads reads;
    reads.Pressed();
    spy::PickerReads::Question out, q;
    for (int i = 0; i < c.asked; ++i) reads.Ask(Window(i + 1), {}, i == 0 ? &out : &q);
    if (c.answered_here) reads.AnsweredHere();
    EXPECT_EQ(reads.Released(), c.tree_at_release) << c.what;
    int trees = 0;
    for (unsigned next = out.number; next != 0;) {
      const spy::PickerReads::AfterAnswer after = reads.Answered(next);
      trees += after.list_tree;
      EXPECT_FALSE(after.list_tree && after.send) << c.what << ": listed before the last answer";
      next = after.send ? after.question.number : 0;
    }
    EXPECT_EQ(trees, c.tree_at_release ? 0 : 1) << c.what;
  }
}

TEST(PickerReads, ANewPickDropsTheTreeAReleaseWaitedFor) {
  spy::PickerReads reads;
  spy::PickerReads::Question out;
  ASSERT_TRUE(reads.Ask(Window(1), {}, &out));
  EXPECT_FALSE(reads.Released());
  reads.Pressed();
  EXPECT_FALSE(reads.Answered(out.number).list_tree) << "the new pick's release lists its own";
  EXPECT_TRUE(reads.Released());
}

TEST(Frame, ToggleInvertsTheRectanglesEdgesAndFlipsTheSwitch) {
  HWND w = CreateWindowExW(WS_EX_TOPMOST, L"Static", L"", WS_POPUP | WS_VISIBLE, 300, 300, 120, 80, nullptr, nullptr,
                           nullptr, nullptr);
  drive::PauseAndPing(w);
  HDC screen = GetDC(nullptr);
  const COLORREF edge = GetPixel(screen, 301, 301), inside = GetPixel(screen, 350, 340);
  spy::SpyState state;
  spy::ToggleFrame(state, w);
  EXPECT_TRUE(state.frame_shown);
  EXPECT_EQ(GetPixel(screen, 301, 301), edge ^ 0xFFFFFF);
  EXPECT_EQ(GetPixel(screen, 350, 340), inside) << "only a 3-pixel frame is inverted";
  spy::ToggleFrame(state, w);
  EXPECT_FALSE(state.frame_shown);
  EXPECT_EQ(GetPixel(screen, 301, 301), edge);
  // An empty rectangle draws nothing but still flips the switch.
  spy::ToggleFrame(state, reinterpret_cast<HWND>(static_cast<intptr_t>(0x7ffffff0)));
  EXPECT_TRUE(state.frame_shown);
  ReleaseDC(nullptr, screen);
  DestroyWindow(w);
}

TEST(Operations, MovingAChildUsesItsParentsClientCoordinates) {
  HWND parent = CreateWindowExW(0, L"Static", L"", WS_POPUP | WS_VISIBLE, 200, 200, 300, 200, nullptr, nullptr,
                                nullptr, nullptr);
  HWND child = CreateWindowExW(0, L"Button", L"子", WS_CHILD | WS_VISIBLE, 10, 20, 50, 30, parent, nullptr, nullptr,
                               nullptr);
  RECT before{};
  GetWindowRect(child, &before);
  // The request takes screen coordinates and holds parent ones: the child is at (210, 220) on the
  // screen, its parent's client area starts at (200, 200), which leaves (10, 20).
  const spy::WindowRequest stay = spy::MoveRequest(child, before.left, before.top);  // to where the boxes say it is
  EXPECT_EQ(stay.at.x, 10);
  EXPECT_EQ(stay.at.y, 20);
  EXPECT_TRUE(spy::TookEffect(stay));
  EXPECT_TRUE(spy::CarryOut(stay, 1000));
  RECT after{};
  GetWindowRect(child, &after);
  EXPECT_TRUE(EqualRect(&before, &after));
  const spy::WindowRequest resize = spy::ResizeRequest(child, 80, 40);
  // TookEffect compares the request with the window as it is now: false while the child is still
  // 50 by 30, true once it is 80 by 40.
  EXPECT_FALSE(spy::TookEffect(resize));
  EXPECT_TRUE(spy::CarryOut(resize, 1000));
  EXPECT_TRUE(spy::TookEffect(resize));
  GetWindowRect(child, &after);
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.right - after.left, 80);
  EXPECT_EQ(after.bottom - after.top, 40);
  // A window without a parent keeps its screen coordinates.
  EXPECT_TRUE(spy::CarryOut(spy::MoveRequest(parent, 250, 260), 1000));
  GetWindowRect(parent, &after);
  EXPECT_EQ(after.left, 250);
  EXPECT_EQ(after.right - after.left, 300);
  DestroyWindow(parent);
}

// Each kind of request done to a window of this thread, and seen to be done.
TEST(Operations, RequestsTakeEffect) {
  HWND w = CreateWindowExW(0, L"Static", L"", WS_POPUP | WS_VISIBLE, 200, 200, 100, 100, nullptr, nullptr, nullptr,
                           nullptr);
  using Kind = spy::WindowRequest::Kind;
  // The order matters: the window starts visible and enabled, so hiding and disabling change
  // something, and showing and enabling then have something to undo.
  for (Kind kind : {Kind::kHide, Kind::kShow, Kind::kDisable, Kind::kEnable, Kind::kBringToTop}) {
    const spy::WindowRequest request{kind, w};
    EXPECT_TRUE(spy::CarryOut(request, 1000)) << static_cast<int>(kind);
    EXPECT_TRUE(spy::TookEffect(request)) << static_cast<int>(kind);
  }
  DestroyWindow(w);
  EXPECT_FALSE(spy::CarryOut({Kind::kHide, w}, 1000)) << "a window that is gone answers nothing";
}

}  // namespace
