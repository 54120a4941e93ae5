#include "ui/background.h"

namespace ui {

void Background::Mailbox::Deliver(std::function<void()> apply) {
  std::lock_guard<std::mutex> lock(mutex);
  if (!window) return;  // dropped here, on the worker's thread
  arrived.push_back(std::move(apply));
  PostMessageW(window, kBackgroundDone, 0, 0);
}

void Background::ApplyArrived() {
  // One result a message: applying one may close the window, and with it
  // this object and whatever the others would apply to.
  std::function<void()> apply;
  {
    std::lock_guard<std::mutex> lock(mailbox_->mutex);
    if (mailbox_->arrived.empty()) return;
    apply = std::move(mailbox_->arrived.front());
    mailbox_->arrived.pop_front();
  }
  apply();
}

void Background::Close() {
  std::deque<std::function<void()>> dropped;
  std::lock_guard<std::mutex> lock(mailbox_->mutex);
  mailbox_->window = nullptr;
  dropped.swap(mailbox_->arrived);
}

}  // namespace ui
