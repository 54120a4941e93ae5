// What the spy's message log costs the logged window and how fast the log
// takes its entries: a window of this process handles 100,000 messages sent
// by its own thread, sent by another thread and posted by another thread,
// first unlogged, then logged (the message log's library
// put into this process, as into any target, with a receiving window here),
// median of several rounds each. Prints messages per second both ways,
// their ratio, and how many entries (a call and its answer for each sent
// message, one for a posted one) arrived per second, with the lost ones
// counted: where the window's own thread sends, entries come faster than
// the log takes them, so that figure is the log's intake. Run from the
// build tree; the library comes from the staged program directory
// (KORRIN_STAGE, else build/<arch>/stage beside this program).
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "spy/message_log_session.h"
#include "spy/message_log_wire.h"
#include "ui/form.h"
#include "ui/text.h"

namespace {

constexpr int kMessages = 100000;
constexpr int kRounds = 5;

double Now() {
  LARGE_INTEGER t, f;
  QueryPerformanceCounter(&t);
  QueryPerformanceFrequency(&f);
  return static_cast<double>(t.QuadPart) / static_cast<double>(f.QuadPart);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

std::wstring StageDirectory() {
  wchar_t value[MAX_PATH];
  DWORD n = GetEnvironmentVariableW(L"KORRIN_STAGE", value, MAX_PATH);
  if (n && n < MAX_PATH) return value;
  wchar_t path[MAX_PATH];
  n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring dir(path, n);
  dir = dir.substr(0, dir.find_last_of(L'\\'));  // bench
  dir = dir.substr(0, dir.find_last_of(L'\\'));  // the build tree
  return dir + L"\\stage";
}

std::atomic<int> g_posted_handled{0};

LRESULT CALLBACK TargetProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_USER + 1) return static_cast<LRESULT>(wp + 1);
  if (msg == WM_USER + 2) {
    ++g_posted_handled;
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

// How the target's messages reach it.
enum class Way { kOwnThread, kOtherThread, kPosted };
const char* const kWayNames[] = {"sent by the window's own thread", "sent by another thread",
                                 "posted by another thread"};

// The logged window and its thread. A round has the window handle
// kMessages messages, sent by its own thread, sent by another thread, or
// posted by another thread, and reports messages per second.
class Target {
 public:
  Target() {
    thread_ = std::thread([this] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = TargetProc;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.lpszClassName = L"KorrinLogBenchTarget";
      RegisterClassW(&wc);
      thread_id_ = GetCurrentThreadId();
      window_ = CreateWindowExW(0, wc.lpszClassName, L"target", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr,
                                wc.hInstance, nullptr);
      ready_ = true;
      MSG msg;
      while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_APP) {
          const double start = Now();
          for (int i = 0; i < kMessages; ++i) SendMessageW(window_, WM_USER + 1, static_cast<WPARAM>(i), 0);
          rate_ = kMessages / (Now() - start);
          done_ = true;
          continue;
        }
        DispatchMessageW(&msg);
      }
    });
    while (!ready_) Sleep(1);
  }
  ~Target() {
    PostThreadMessageW(thread_id_, WM_QUIT, 0, 0);
    thread_.join();
  }
  HWND window() const { return window_; }
  // One round; the caller's messages are taken meanwhile.
  double Round(Way way) {
    done_ = false;
    std::thread sender;
    if (way == Way::kOwnThread) {
      PostMessageW(window_, WM_APP, 0, 0);
    } else if (way == Way::kOtherThread) {
      sender = std::thread([this] {
        const double start = Now();
        for (int i = 0; i < kMessages; ++i) SendMessageW(window_, WM_USER + 1, static_cast<WPARAM>(i), 0);
        rate_ = kMessages / (Now() - start);
        done_ = true;
      });
    } else {
      sender = std::thread([this] {
        g_posted_handled = 0;
        const double start = Now();
        // A thread's queue holds 10,000 posted messages: a full one is
        // waited out, as a busy sender would.
        for (int i = 0; i < kMessages; ++i)
          while (!PostMessageW(window_, WM_USER + 2, static_cast<WPARAM>(i), 0)) Sleep(0);
        while (g_posted_handled < kMessages) Sleep(0);
        rate_ = kMessages / (Now() - start);
        done_ = true;
      });
    }
    while (!done_) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    if (sender.joinable()) sender.join();
    return rate_;
  }

 private:
  std::thread thread_;
  HWND window_ = nullptr;
  DWORD thread_id_ = 0;
  std::atomic<bool> ready_{false}, done_{false};
  double rate_ = 0;
};

void Pump(DWORD ms) {
  const ULONGLONG end = GetTickCount64() + ms;
  while (GetTickCount64() < end) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
}

}  // namespace

int main() {
  ui::Init();
  Target target;
  const ui::FormDef def{"窗口_接收", "", 100, 100, false, RGB(255, 255, 255)};
  ui::Form receiver(def, nullptr, 0);
  uint64_t arrived = 0, lost = 0;
  double first = 0, last = 0;
  receiver.on_message = [&](UINT msg, WPARAM, LPARAM lp, LRESULT* result) {
    if (msg != WM_COPYDATA) return false;
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lp);
    spy::LogBatch batch;
    *result = data->dwData == spy::kLogBatchKind &&
              spy::DecodeLogBatch(static_cast<const uint8_t*>(data->lpData), data->cbData, &batch);
    if (*result) {
      if (!first) first = Now();
      last = Now();
      arrived += batch.entries.size();
      lost = batch.lost;
    }
    return true;
  };

  constexpr Way kWays[] = {Way::kOwnThread, Way::kOtherThread, Way::kPosted};
  double unlogged[3] = {};
  for (Way way : kWays) {
    target.Round(way);  // warms up
    std::vector<double> rounds;
    for (int i = 0; i < kRounds; ++i) rounds.push_back(target.Round(way));
    unlogged[static_cast<int>(way)] = Median(rounds);
  }

  auto session = spy::LogSession::Open(target.window(), receiver.hwnd(), false);
  if (!session || spy::StartLogging(GetCurrentProcessId(), StageDirectory()) != spy::LogStart::kStarted) {
    std::printf("the message log's library could not be put into this process (%s)\n",
                ui::Gbk(StageDirectory()).c_str());
    return 1;
  }
  // Hooked once a message is logged.
  for (int i = 0; i < 400 && arrived == 0; ++i) {
    SendMessageW(target.window(), WM_NULL, 0, 0);
    Pump(10);
  }
  Pump(100);
  std::printf("%d messages handled by a window, median of %d rounds each\n", kMessages, kRounds);
  for (Way way : kWays) {
    std::vector<double> logged, intake;
    for (int i = 0; i < kRounds; ++i) {
      const uint64_t before = arrived;
      const uint64_t lost_before = lost;
      first = 0;
      logged.push_back(target.Round(way));
      // A sent message is a call and its answer, a posted one one entry.
      const uint64_t expected = (way == Way::kPosted ? 1ull : 2ull) * kMessages;
      const ULONGLONG give_up = GetTickCount64() + 60000;
      while (arrived - before + lost - lost_before < expected && GetTickCount64() < give_up) Pump(10);
      if (last > first) intake.push_back(static_cast<double>(arrived - before) / (last - first));
    }
    const double u = unlogged[static_cast<int>(way)], l = Median(logged);
    std::printf("  %-32s unlogged %9.0f/s, logged %9.0f/s  (%.3f x; goal >= 0.8); the log took %.0f entries/s\n",
                kWayNames[static_cast<int>(way)], u, l, l / u, intake.empty() ? 0.0 : Median(intake));
  }
  std::printf("  entries: %llu arrived in all, %llu lost (counted); goal for the log's intake >= 20000/s\n",
              static_cast<unsigned long long>(arrived), static_cast<unsigned long long>(lost));
  return 0;
}
