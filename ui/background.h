// Slow work (the network, big files) done off a window's thread: each job
// runs on a thread of its own and its result is handed back to the window's
// thread, with a message posted to the window, where `then` applies it.
// The window never waits for a job: when the window is gone before a job
// ends, the result is dropped, and the thread, never waited for, ends
// alone (or with the process). So a job may not touch window state or
// anything the window owns; it works on what it was given by value.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "ui/fault.h"

namespace ui {

// The message a window's results arrive with.
constexpr UINT kBackgroundDone = WM_APP + 0x51;

class Background {
 public:
  explicit Background(HWND window) : mailbox_(std::make_shared<Mailbox>(window)) {}
  ~Background() { Close(); }
  Background(const Background&) = delete;
  Background& operator=(const Background&) = delete;

  // Runs work() on a new thread; then(result) runs on the window's thread.
  template <typename Work, typename Then>
  void Run(Work work, Then then) {
    std::thread([mailbox = mailbox_, work = std::move(work), then = std::move(then)]() mutable {
      Guarded("a worker's job", [&] {
        auto result = std::make_shared<decltype(work())>(work());
        mailbox->Deliver([then = std::move(then), result]() mutable { then(std::move(*result)); });
      });
    }).detach();
  }

  // What other threads use to have something done on the window's thread:
  // each function handed to it runs there, in the order handed; dropped
  // once the window is gone. It may be kept and called from any thread.
  using Post = std::function<void(std::function<void()>)>;
  Post Poster() const {
    return [mailbox = mailbox_](std::function<void()> apply) { mailbox->Deliver(std::move(apply)); };
  }

  // The window's thread, on kBackgroundDone: applies the results that have
  // arrived, in the order their jobs ended.
  void ApplyArrived();
  // The window is going: later results are dropped.
  void Close();

 private:
  struct Mailbox {
    explicit Mailbox(HWND w) : window(w) {}
    void Deliver(std::function<void()> apply);
    std::mutex mutex;
    HWND window;  // null once closed
    std::deque<std::function<void()>> arrived;
  };
  std::shared_ptr<Mailbox> mailbox_;
};

}  // namespace ui
