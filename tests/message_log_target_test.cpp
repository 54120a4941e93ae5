// The message log's library inside a target program of ours, with this test
// in Korrin's place: it opens the sessions, receives the batches in a window
// of its own, and holds that window's thread when Korrin is to be slow. What
// is checked is what the library must never do to the program it logs:
// stall it on a long text, grow without bound while nobody reads, drop a
// procedure from a chain, or let a second log's close stop the first; take
// much of its thread's stack, or miss a window's own procedure for a call
// on its way when the log closes.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/shared_block.h"
#include "spy/message_log_session.h"
#include "spy/message_log_wire.h"
#include "testsupport/driver.h"
#include "tests/spy_picking.h"
#include "ui/handle.h"

namespace {

const int kEdit = 102;  // tests/spy_target.cpp

// A window of a thread of its own that takes the batches, as Korrin's log
// window does; its thread takes none while held, as a busy Korrin.
class Receiver {
 public:
  explicit Receiver(bool held = false) : go_(CreateEventW(nullptr, TRUE, held ? FALSE : TRUE, nullptr)) {
    ui::Handle ready(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    thread_ = std::thread([this, ready = ready.get()] { Run(ready); });
    WaitForSingleObject(ready.get(), INFINITE);
  }
  ~Receiver() {
    Release();
    PostMessageW(window_, WM_CLOSE, 0, 0);
    thread_.join();
  }
  HWND window() const { return window_; }
  // Its thread takes the batches from now on.
  void Release() { SetEvent(go_.get()); }

  std::vector<spy::LogBatch> Batches() {
    std::lock_guard<std::mutex> lock(mutex_);
    return batches_;
  }
  std::vector<spy::LogEntry> Entries() {
    std::vector<spy::LogEntry> all;
    for (const auto& b : Batches()) all.insert(all.end(), b.entries.begin(), b.entries.end());
    return all;
  }
  uint64_t Lost() {
    uint64_t lost = 0;
    for (const auto& b : Batches()) lost = std::max(lost, b.lost);
    return lost;
  }
  // The session whose batches it keeps (0: any).
  void Keep(uint64_t token) { token_ = token; }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<Receiver*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (msg == WM_COPYDATA && self) {
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lp);
      spy::LogBatch batch;
      if (data->dwData != spy::kLogBatchKind ||
          !spy::DecodeLogBatch(static_cast<const uint8_t*>(data->lpData), data->cbData, &batch) ||
          (self->token_ && batch.token != self->token_))
        return FALSE;
      std::lock_guard<std::mutex> lock(self->mutex_);
      self->batches_.push_back(std::move(batch));
      return TRUE;
    }
    if (msg == WM_CLOSE) {
      DestroyWindow(hwnd);
      PostQuitMessage(0);
      return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
  }
  void Run(HANDLE ready) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KorrinTestLogReceiver";
    RegisterClassW(&wc);
    window_ = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance,
                              nullptr);
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetEvent(ready);
    WaitForSingleObject(go_.get(), INFINITE);  // held: sent messages wait
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  }

  ui::Handle go_;
  std::thread thread_;
  HWND window_ = nullptr;
  std::atomic<uint64_t> token_{0};
  std::mutex mutex_;
  std::vector<spy::LogBatch> batches_;
};

// Sends WM_NULL to a window again and again on a thread of its own while it
// lives, and keeps the longest wait for an answer (a wait that timed out
// counts as the time-out).
class AnswerProbe {
 public:
  AnswerProbe(HWND window, DWORD timeout_ms)
      : thread_([this, window, timeout_ms] {
          while (!stop_) {
            const ULONGLONG start = GetTickCount64();
            DWORD_PTR ignored = 0;
            if (!SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, timeout_ms, &ignored)) ++unanswered_;
            longest_ = std::max<ULONGLONG>(longest_, GetTickCount64() - start);
            Sleep(20);
          }
        }) {}
  ~AnswerProbe() { Stop(); }
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  int unanswered() const { return unanswered_; }
  ULONGLONG longest() const { return longest_; }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<int> unanswered_{0};
  std::atomic<ULONGLONG> longest_{0};
  std::thread thread_;
};

class MessageLogTargetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    main = spy_picking::StartTarget(&target);
    ASSERT_TRUE(main);
    edit = GetDlgItem(main, kEdit);
    ASSERT_TRUE(edit);
  }
  LRESULT Ask(const wchar_t* name, WPARAM wp = 0, LPARAM lp = 0, DWORD timeout_ms = 10000) {
    return drive::Ask(main, RegisterWindowMessageW(name), wp, lp, timeout_ms);
  }
  // A session for the window, armed for the receiver, with the library in
  // and its word that its hooks are in.
  std::unique_ptr<spy::LogSession> Log(HWND window, Receiver& receiver, bool with_children = false) {
    auto session = spy::LogSession::Open(window, receiver.window(), with_children);
    EXPECT_TRUE(session);
    if (!session) return nullptr;
    receiver.Keep(session->token());
    EXPECT_EQ(static_cast<int>(spy::StartLogging(target->pid(), drive::StageDir())),
              static_cast<int>(spy::LogStart::kStarted));
    EXPECT_EQ(static_cast<int>(spy::WaitForHooksIn(session->block(), session->token(), 15000)),
              static_cast<int>(spy::LogStart::kStarted));
    return session;
  }
  // How long reading the edit box's whole text from this process takes, the
  // best of three reads; `length` is what the read returned.
  double ReadEditSeconds(size_t* length) {
    std::vector<wchar_t> buffer(2 * 1024 * 1024);
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
      const ULONGLONG start = GetTickCount64();
      DWORD_PTR got = 0;
      SendMessageTimeoutW(edit, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()), SMTO_NORMAL,
                          60000, &got);
      best = std::min(best, (GetTickCount64() - start) / 1000.0);
      *length = got;
    }
    return best;
  }

  std::unique_ptr<drive::Program> target;
  HWND main = nullptr, edit = nullptr;
};

// A 1 MB text read from the logged edit box: the library reads a page at a
// time, no more than an entry carries, so reading it from another program
// costs little more than unlogged, and the program answers throughout.
TEST_F(MessageLogTargetTest, ALongTextIsReadAPageAtATimeUpToTheEntrysCap) {
  constexpr size_t kLength = 1024 * 1024;
  ASSERT_EQ(Ask(L"KorrinSpyTargetFillEdit", kLength), 1);
  size_t length = 0;
  const double unlogged = ReadEditSeconds(&length);
  ASSERT_EQ(length, kLength);
  Receiver receiver;
  auto session = Log(edit, receiver);
  ASSERT_TRUE(session);
  double logged = 0;
  {
    AnswerProbe probe(main, 1000);
    logged = ReadEditSeconds(&length);
    probe.Stop();
    EXPECT_EQ(probe.unanswered(), 0) << "the program stopped answering; longest wait " << probe.longest() << " ms";
  }
  EXPECT_EQ(length, kLength);
  std::printf("reading 1 MB of text from another program: %.3f s unlogged, %.3f s logged\n", unlogged, logged);
  EXPECT_LE(logged, 2 * unlogged + 0.1);
  // The answers of the reads are logged with the text cut at the cap.
  std::vector<spy::LogEntry> answers;
  ASSERT_TRUE(drive::WaitUntil(
      [&] {
        answers.clear();
        for (const auto& e : receiver.Entries())
          if (e.message == WM_GETTEXT && e.delivery == spy::Delivery::kReturned) answers.push_back(e);
        return answers.size() >= 3;
      },
      15000));
  for (const auto& e : answers) EXPECT_EQ(e.text, std::string(spy::kLogTextLimit, 'x'));
}

// The program floods its logged window with texts for ten seconds while
// Korrin's window takes nothing: what the library holds stays within its
// bounds (a queue of 50,000 entries and 8 MB, a batch of at most 4,000 and
// 1 MB among them: under 32 MB in all), the program answers throughout,
// and what could not be kept is counted as lost.
TEST_F(MessageLogTargetTest, AFloodWhileKorrinTakesNothingStaysBoundedAndIsCounted) {
  Receiver receiver(true);
  auto session = Log(main, receiver);
  ASSERT_TRUE(session);
  const LRESULT before_kb = Ask(L"KorrinSpyTargetMemory");
  ASSERT_GT(before_kb, 0);
  PostMessageW(main, RegisterWindowMessageW(L"KorrinSpyTargetFlood"), 10000, 4096);
  ASSERT_TRUE(drive::WaitUntil([&] { return Ask(L"KorrinSpyTargetFlooding") == 1; }, 10000));
  LRESULT most_kb = before_kb;
  {
    AnswerProbe probe(main, 1000);
    EXPECT_TRUE(drive::WaitUntil(
        [&] {
          most_kb = std::max(most_kb, Ask(L"KorrinSpyTargetMemory"));
          return Ask(L"KorrinSpyTargetFlooding") == 0;
        },
        60000));
    probe.Stop();
    EXPECT_EQ(probe.unanswered(), 0) << "longest wait " << probe.longest() << " ms";
  }
  std::printf("the target's memory: %ld KB before the flood, %ld KB at most during it\n",
              static_cast<long>(before_kb), static_cast<long>(most_kb));
  EXPECT_LT(most_kb - before_kb, 32 * 1024);
  // Korrin takes again: the losses are in the batches.
  receiver.Release();
  EXPECT_TRUE(drive::WaitUntil([&] { return receiver.Lost() > 0; }, 30000)) << "losses are counted";
  EXPECT_TRUE(target->Running());
}

// The program subclasses an edit box that is not logged and then a logged
// one through one shared "old procedure" variable, which then holds our
// procedure: both keep their behaviour, while logged and after.
TEST_F(MessageLogTargetTest, EditsSubclassedThroughOneSharedVariableKeepTheirBehaviour) {
  Receiver receiver;
  auto session = Log(main, receiver, true);
  ASSERT_TRUE(session);
  // The children are wrapped by now: a message to the edit box is logged.
  ASSERT_TRUE(drive::WaitUntil(
      [&] {
        drive::Ask(edit, WM_USER + 5, 0, 0);
        for (const auto& e : receiver.Entries())
          if (e.message == WM_USER + 5 && e.window == reinterpret_cast<uintptr_t>(edit)) return true;
        return false;
      },
      15000));
  const auto other = reinterpret_cast<HWND>(Ask(L"KorrinSpyTargetShareEditProcedure"));
  ASSERT_TRUE(other);
  auto edits_work = [&](const char* when) {
    for (HWND e : {edit, other}) {
      EXPECT_GT(drive::Ask(e, EM_GETLIMITTEXT, 0, 0), 0) << when << ": an edit box's own message";
      drive::Ask(e, EM_SETSEL, 0, 2);
      EXPECT_EQ(drive::Ask(e, EM_GETSEL, 0, 0), MAKELRESULT(0, 2)) << when;
    }
  };
  edits_work("logged");
  session.reset();
  ASSERT_TRUE(drive::WaitUntil([&] { return Ask(L"KorrinSpyTargetOwnProcedure") == 1; }, 10000));
  edits_work("after the log");
  EXPECT_TRUE(target->Running());
}

// A second log of the same program takes the block over; the first one,
// closed, leaves it as the second set it, and the second goes on logging.
TEST_F(MessageLogTargetTest, ClosingAFirstLogLeavesASecondLogging) {
  Receiver first, second;
  auto one = Log(main, first);
  ASSERT_TRUE(one);
  auto two = Log(main, second);
  ASSERT_TRUE(two);
  EXPECT_TRUE(one->Superseded());
  EXPECT_FALSE(two->Superseded());
  one.reset();
  drive::Ask(main, WM_USER + 11, 0, 0);
  EXPECT_TRUE(drive::WaitUntil(
      [&] {
        for (const auto& e : second.Entries())
          if (e.message == WM_USER + 11 && e.delivery == spy::Delivery::kReturned) return true;
        return false;
      },
      10000));
  for (const auto& e : first.Entries()) EXPECT_NE(e.message, static_cast<uint32_t>(WM_USER + 11));
}

// A WM_SETTEXT the logged window's own thread sends it takes little more
// of that thread's stack than unlogged: the library reads the text and
// the window's text after it into the heap. With a page and two of the
// window's text on the stack, a logged call took some 12 KB more, and a
// thread with little stack left died of the log.
TEST_F(MessageLogTargetTest, ALoggedCallTakesLittleOfTheThreadsStack) {
  auto stack_use = [&] {
    LRESULT least = 0;
    for (int i = 0; i < 3; ++i) {
      const LRESULT use = Ask(L"KorrinSpyTargetStackUse", reinterpret_cast<WPARAM>(main), 2000);
      if (i == 0 || use < least) least = use;
    }
    return least;
  };
  const LRESULT unlogged = stack_use();
  ASSERT_GT(unlogged, 0);
  Receiver receiver;
  auto session = Log(main, receiver);
  ASSERT_TRUE(session);
  const LRESULT logged = stack_use();
  std::printf("a WM_SETTEXT of 2000 characters takes %ld bytes of stack unlogged, %ld logged\n",
              static_cast<long>(unlogged), static_cast<long>(logged));
  EXPECT_LT(logged - unlogged, 4096);
  EXPECT_TRUE(drive::WaitUntil([&] {
    for (const auto& e : receiver.Entries())
      if (e.message == WM_SETTEXT && e.delivery == spy::Delivery::kSent && e.text.size() == 4000) return true;
    return false;
  })) << "and it was logged, its text read";
}

// A call that took the window's procedure (ours, while logged) before the
// log closed reaches the window's own procedure after: here the program
// holds its thread, so the library gives the window its procedure back
// from its own thread, and the program then calls through its copy. The
// record that knew the window's own procedure was freed then, and the call
// went to the class's procedure, past the program's subclass.
TEST_F(MessageLogTargetTest, ACallOnItsWayWhenTheLogClosesReachesTheWindowsOwnProcedure) {
  const auto window = reinterpret_cast<HWND>(Ask(L"KorrinSpyTargetSubclassedWindow"));
  ASSERT_TRUE(window);
  ASSERT_EQ(drive::Ask(window, WM_USER + 20, 0, 0), 20);
  Receiver receiver;
  auto session = Log(window, receiver);
  ASSERT_TRUE(session);
  ASSERT_TRUE(drive::WaitUntil([&] {
    drive::Ask(window, WM_USER + 21, 0, 0);
    for (const auto& e : receiver.Entries())
      if (e.message == WM_USER + 21) return true;
    return false;
  })) << "logged: ours is its procedure";
  const std::wstring name = L"Local\\KorrinSpyTargetWake." + std::to_wstring(target->pid());
  ui::Handle wake(CreateEventW(nullptr, TRUE, FALSE, name.c_str()));
  ASSERT_TRUE(wake);
  PostMessageW(main, RegisterWindowMessageW(L"KorrinSpyTargetHoldProcedure"), reinterpret_cast<WPARAM>(window), 0);
  ASSERT_TRUE(drive::WaitUntil([&] {
    DWORD_PTR ignored = 0;
    return !SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_NORMAL, 300, &ignored);
  })) << "the program's thread is held";
  const std::shared_ptr<core::SharedBlock> block = session->block();
  session.reset();
  const auto* control = block->as<const spy::LogControl>();
  ASSERT_TRUE(drive::WaitUntil([&] { return control->hooked == 0; }, 10000)) << "the hooks went";
  SetEvent(wake.get());
  LRESULT answer = -1;
  ASSERT_TRUE(drive::WaitUntil([&] { return (answer = Ask(L"KorrinSpyTargetHeldAnswer")) != -1; }, 10000));
  EXPECT_EQ(answer, 20) << "the program's own procedure, not its class's";
  EXPECT_EQ(drive::Ask(window, WM_USER + 20, 0, 0), 20);
  EXPECT_TRUE(target->Running());
}

// The program floods its logged window with long Chinese texts while
// Korrin's window takes nothing: the queue counts each entry at the room
// it holds, so what the library holds stays within its bound (8 MB of
// entries, the batch on its way among them, the batch's bytes and a text
// being read besides: about 12 MB). Counted by their length, texts cut to
// the entry's cap but holding twice that room took some 17 MB.
TEST_F(MessageLogTargetTest, LongTextsCountAtTheRoomTheyHold) {
  Receiver receiver(true);
  auto session = Log(main, receiver);
  ASSERT_TRUE(session);
  const LRESULT before_kb = Ask(L"KorrinSpyTargetMemory");
  ASSERT_GT(before_kb, 0);
  PostMessageW(main, RegisterWindowMessageW(L"KorrinSpyTargetFloodChinese"), 10000, 65536);
  ASSERT_TRUE(drive::WaitUntil([&] { return Ask(L"KorrinSpyTargetFlooding") == 1; }, 10000));
  LRESULT most_kb = before_kb;
  EXPECT_TRUE(drive::WaitUntil(
      [&] {
        most_kb = std::max(most_kb, Ask(L"KorrinSpyTargetMemory"));
        return Ask(L"KorrinSpyTargetFlooding") == 0;
      },
      60000));
  std::printf("the target's memory: %ld KB before the flood, %ld KB at most during it\n",
              static_cast<long>(before_kb), static_cast<long>(most_kb));
  EXPECT_LT(most_kb - before_kb, 14 * 1024);
  receiver.Release();
  EXPECT_TRUE(drive::WaitUntil([&] { return receiver.Lost() > 0; }, 30000)) << "losses are counted";
  EXPECT_TRUE(target->Running());
}

}  // namespace
