// What the spy's message log costs the logged window and how fast the log
// takes its entries: a window of this process handles 100,000 messages sent
// by its own thread, first unlogged, then logged (the message log's library
// put into this process, as into any target, with a receiving window here),
// median of several rounds each. Prints messages per second both ways,
// their ratio, and how many entries (a call and its answer for each
// message) arrived per second, with the lost ones counted. Run from the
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

LRESULT CALLBACK TargetProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_USER + 1) return static_cast<LRESULT>(wp + 1);
  return DefWindowProcW(hwnd, msg, wp, lp);
}

// The logged window and its thread: each round sends kMessages messages to
// the window from its own thread and reports messages per second.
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
  double Round() {
    done_ = false;
    PostMessageW(window_, WM_APP, 0, 0);
    while (!done_) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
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

  target.Round();  // warms up
  std::vector<double> unlogged;
  for (int i = 0; i < kRounds; ++i) unlogged.push_back(target.Round());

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
  std::vector<double> logged;
  std::vector<double> intake;
  for (int i = 0; i < kRounds; ++i) {
    const uint64_t before = arrived;
    first = 0;
    logged.push_back(target.Round());
    const uint64_t expected = before + 2ull * kMessages;
    const ULONGLONG give_up = GetTickCount64() + 60000;
    while (arrived + (lost ? lost : 0) < expected && GetTickCount64() < give_up) Pump(10);
    intake.push_back(static_cast<double>(arrived - before) / (last - first));
  }
  const double u = Median(unlogged), l = Median(logged);
  std::printf("%d messages sent to a window by its own thread, median of %d rounds\n", kMessages, kRounds);
  std::printf("  unlogged: %9.0f messages/s\n", u);
  std::printf("  logged:   %9.0f messages/s  (%.3f x unlogged; goal >= 0.8)\n", l, l / u);
  std::printf("  entries taken by the log: %.0f entries/s (a call and its answer each; goal >= 20000),"
              " %llu arrived of %llu, %llu lost (counted)\n",
              Median(intake), static_cast<unsigned long long>(arrived),
              static_cast<unsigned long long>(2ull * kMessages * kRounds), static_cast<unsigned long long>(lost));
  return 0;
}
