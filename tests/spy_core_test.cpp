// The spy's number texts, content capping, frame and bounded reads.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/numbers.h"
#include "spy/message_sender.h"
#include "spy/spy_core.h"
#include "spy/window_ops.h"
#include "testsupport/driver.h"
#include "ui/text.h"

namespace {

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
  const intptr_t values[] = {0, 0x10086, 0x7fffffff, -2, static_cast<intptr_t>(static_cast<int32_t>(0x80000010))};
  for (intptr_t v : values) {
    HWND h = reinterpret_cast<HWND>(v);
    EXPECT_EQ(spy::HandleFromText(spy::HandleText(h)), h) << v;
  }
  EXPECT_EQ(spy::HandleText(reinterpret_cast<HWND>(static_cast<intptr_t>(-2))), "-2");
  EXPECT_EQ(spy::HandleText(reinterpret_cast<HWND>(0x10086)), "65670");
}

TEST(Content, TextsAreCappedAtACharacterBoundaryWithANote) {
  const std::string short_text(49999, 'a');
  EXPECT_EQ(spy::CapControlText(short_text, 49999), short_text);
  // Exactly 50000 bytes ending with a whole character: kept whole, count 1.
  const std::string exact = std::string(49998, 'a') + "中";
  EXPECT_EQ(spy::CapControlText(exact, 50000), exact + "...后面略掉1个字符...");
  // A character split by the cap is dropped whole.
  const std::string split = std::string(49999, 'a') + "中文";
  EXPECT_EQ(spy::CapControlText(split, 50003), std::string(49999, 'a') + "...后面略掉4个字符...");
  const std::string longer = std::string(60000, 'b');
  EXPECT_EQ(spy::CapControlText(longer, 60000), std::string(50000, 'b') + "...后面略掉10001个字符...");
}

// A window on a thread of its own that can be made to stop answering.
class OtherThreadWindow {
 public:
  OtherThreadWindow() {
    thread_ = std::thread([this] {
      thread_id_ = GetCurrentThreadId();
      hwnd_ = CreateWindowExW(0, L"Edit", L"另一线程的文字", WS_POPUP, 0, 0, 100, 20, nullptr, nullptr, nullptr, nullptr);
      ready_ = true;
      MSG msg;
      while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_APP) {
          hanging_ = true;
          Sleep(3000);
          hanging_ = false;
          continue;
        }
        DispatchMessageW(&msg);
      }
      DestroyWindow(hwnd_);
    });
    while (!ready_) Sleep(5);
  }
  ~OtherThreadWindow() {
    PostThreadMessageW(thread_id_, WM_QUIT, 0, 0);
    thread_.join();
  }
  HWND hwnd() const { return hwnd_; }
  // Returns once the window's thread has stopped answering.
  void Hang() {
    PostMessageW(hwnd_, WM_APP, 0, 0);
    while (!hanging_) Sleep(1);
  }

 private:
  std::thread thread_;
  HWND hwnd_ = nullptr;
  DWORD thread_id_ = 0;
  std::atomic<bool> ready_{false};
  std::atomic<bool> hanging_{false};
};

TEST(Content, AHungWindowGivesAnEmptyTextQuickly) {
  OtherThreadWindow other;
  spy::TextCount count;
  EXPECT_EQ(spy::ReadControlContent(other.hwnd(), &count), "另一线程的文字");
  other.Hang();
  const ULONGLONG start = GetTickCount64();
  EXPECT_EQ(spy::ReadControlContent(other.hwnd(), &count, 300), "");
  EXPECT_LT(GetTickCount64() - start, 1500u) << "the read gave up instead of waiting for the thread";
  // Not asked again: a picker dragged over its windows would otherwise wait
  // that long at every move.
  EXPECT_EQ(count.silent_thread, GetWindowThreadProcessId(other.hwnd(), nullptr));
  count.silent_thread = 0;
  EXPECT_EQ(spy::ReadControlContent(nullptr, &count), "");
  EXPECT_EQ(count.silent_thread, 0u) << "no window is no silent thread";
}

TEST(MessageSender, SendingToAHungWindowGivesUpAndTheTextArrivesWhenItAnswers) {
  OtherThreadWindow other;
  spy::TextCount count;
  spy::SendWindowMessage(spy::SendMode::Send, other.hwnd(), WM_SETTEXT, 0, "Tavel科技", 300);
  EXPECT_EQ(spy::ReadControlContent(other.hwnd(), &count), "Tavel科技");
  other.Hang();
  const ULONGLONG start = GetTickCount64();
  spy::SendWindowMessage(spy::SendMode::Send, other.hwnd(), WM_SETTEXT, 0, "x", 300);
  EXPECT_LT(GetTickCount64() - start, 1500u) << "sending gave up instead of waiting for the thread";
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
  const spy::WindowRequest stay = spy::MoveRequest(child, before.left, before.top);  // to where the boxes say it is
  EXPECT_EQ(stay.at.x, 10);
  EXPECT_EQ(stay.at.y, 20);
  EXPECT_TRUE(spy::TookEffect(stay));
  EXPECT_TRUE(spy::CarryOut(stay, 1000));
  RECT after{};
  GetWindowRect(child, &after);
  EXPECT_TRUE(EqualRect(&before, &after));
  const spy::WindowRequest resize = spy::ResizeRequest(child, 80, 40);
  EXPECT_FALSE(spy::TookEffect(resize));
  EXPECT_TRUE(spy::CarryOut(resize, 1000));
  EXPECT_TRUE(spy::TookEffect(resize));
  GetWindowRect(child, &after);
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.right - after.left, 80);
  EXPECT_EQ(after.bottom - after.top, 40);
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
  for (Kind kind : {Kind::kHide, Kind::kShow, Kind::kDisable, Kind::kEnable, Kind::kBringToTop}) {
    const spy::WindowRequest request{kind, w};
    EXPECT_TRUE(spy::CarryOut(request, 1000)) << static_cast<int>(kind);
    EXPECT_TRUE(spy::TookEffect(request)) << static_cast<int>(kind);
  }
  DestroyWindow(w);
  EXPECT_FALSE(spy::CarryOut({Kind::kHide, w}, 1000)) << "a window that is gone answers nothing";
}

}  // namespace
