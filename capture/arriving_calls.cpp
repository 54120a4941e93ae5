#include "capture/arriving_calls.h"

#include <windows.h>

#include <chrono>
#include <utility>

namespace capture {

ArrivingCalls::ArrivingCalls(ui::Form& form, std::function<void(ArrivedCall)> handle, size_t limit_bytes,
                             std::function<void(bool)> slice)
    : form_(form), handle_(std::move(handle)), slice_(std::move(slice)), limit_bytes_(limit_bytes) {}

void ArrivingCalls::Take(CaptureBatch batch, int64_t time_ms) {
  for (CapturedCall& call : batch.calls) {
    const size_t size = call.data.size() + kCallOverhead;
    if (bytes_ + size > limit_bytes_) {
      ++dropped_;
      continue;
    }
    bytes_ += size;
    queue_.push_back({static_cast<int32_t>(batch.process_id), batch.process_name, time_ms, std::move(call)});
  }
  WorkThrough();
}

void ArrivingCalls::Hold() { held_ = true; }

void ArrivingCalls::Release() {
  held_ = false;
  WorkThrough();
}

void ArrivingCalls::WorkThrough() {
  if (working_ || held_ || queue_.empty()) return;
  working_ = true;
  form_.RunInSlices([this] { return HandleNext(); });
}

// Calls one after another, each with the options and state as they are
// when its turn comes, for a few milliseconds at most (a busy program's
// calls come thousands a second, and a slice can wait for a timer); true
// while more wait.
bool ArrivingCalls::HandleNext() {
  if (queue_.empty() || held_) {
    working_ = false;
    return false;
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(8);
  if (slice_) slice_(true);
  bool more = true;
  for (int handled = 0; handled < 256; ++handled) {
    if (queue_.empty() || held_) {
      working_ = false;
      more = false;
      break;
    }
    ArrivedCall next = std::move(queue_.front());
    queue_.pop_front();
    bytes_ -= next.call.data.size() + kCallOverhead;
    handle_(std::move(next));
    if (std::chrono::steady_clock::now() >= end) break;
  }
  if (slice_) slice_(false);
  return more;
}

int64_t NowMs() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  const uint64_t ticks = (static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  return static_cast<int64_t>((ticks - 116444736000000000ULL) / 10000);
}

}  // namespace capture
