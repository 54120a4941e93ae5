/*
 * A thread times one WM_NULL after another; the longest wait reaches readers through an atomic,
 * the slow ones through a list under mutex_.
 */
#include "testsupport/probe.h"

namespace drive {

// thread_ is declared last, so the members Run uses are initialised before it starts.
WindowProbe::WindowProbe(HWND window) : window_(window), thread_([this] { Run(); }) {}

WindowProbe::~WindowProbe() {
  stop_ = true;
  thread_.join();
}

double WindowProbe::Now() {
  static const LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

double WindowProbe::TakeLongest() { return static_cast<double>(longest_us_.exchange(0)) / 1000.0; }

std::vector<std::pair<double, double>> WindowProbe::SlowWaits() {
  std::lock_guard<std::mutex> lock(mutex_);
  return slow_;
}

void WindowProbe::Run() {
  while (!stop_) {
    const double start = Now();
    DWORD_PTR ignored = 0;
    if (!SendMessageTimeoutW(window_, WM_NULL, 0, 0, SMTO_NORMAL, 20000, &ignored)) ++unanswered_;
    const double waited = Now() - start;
    const auto us = static_cast<long long>(waited * 1000.0);
    // A failed exchange reloads seen, so the loop ends once us is stored or a value at least as
    // long is there, even if TakeLongest resets it meanwhile.
    for (long long seen = longest_us_; us > seen && !longest_us_.compare_exchange_weak(seen, us);) {
    }
    if (waited > 50) {
      std::lock_guard<std::mutex> lock(mutex_);
      slow_.emplace_back(start, waited);
    }
    Sleep(2);
  }
}

}  // namespace drive
