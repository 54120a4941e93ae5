// Asks a window of another process WM_NULL again and again from a thread of
// its own and keeps the longest wait for an answer: the longest time the
// window's thread went without taking a message.
#pragma once

#include <windows.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace drive {

class WindowProbe {
 public:
  explicit WindowProbe(HWND window);
  ~WindowProbe();
  WindowProbe(const WindowProbe&) = delete;
  WindowProbe& operator=(const WindowProbe&) = delete;

  // The longest wait since the last call, in milliseconds.
  double TakeLongest();
  // Questions not answered within 20 s.
  int Unanswered() const { return unanswered_; }
  // Every wait over 50 ms: when it began (milliseconds on Now's clock) and how long it was.
  std::vector<std::pair<double, double>> SlowWaits();

  // A clock in milliseconds.
  static double Now();

 private:
  void Run();
  HWND window_;
  std::atomic<bool> stop_{false};
  std::atomic<long long> longest_us_{0};
  std::atomic<int> unanswered_{0};
  std::mutex mutex_;
  std::vector<std::pair<double, double>> slow_;
  std::thread thread_;
};

}  // namespace drive
