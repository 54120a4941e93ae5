// The calls the providers' batches bring, taken in at once (so that a
// provider's sender goes on) and worked through afterwards in the order
// they came, a slice at a time on the window's thread (a few milliseconds'
// worth of calls), with input and painting between slices. What waits is bounded in bytes (a call's data
// and kCallOverhead): beyond the limit calls are dropped and counted.
// Working through is held while the list is being replaced (a HAR file
// being loaded) and goes on after.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "capture/capture_wire.h"
#include "ui/form.h"

namespace capture {

// A call as it arrived: which process sent it, and when Korrin took it.
struct ArrivedCall {
  int32_t process_id = 0;
  std::string process_name;  // GBK, as the provider gave it
  int64_t time_ms = 0;  // ms since 1970 (UTC)
  CapturedCall call;
};

class ArrivingCalls {
 public:
  static constexpr size_t kDefaultLimit = 32 * 1024 * 1024;
  // `handle` is given each call in turn on the window's thread; `slice`,
  // when given, is told before a slice's first call (true) and after its
  // last (false), so that what the calls add to a list is shown once a
  // slice, not once a call.
  ArrivingCalls(ui::Form& form, std::function<void(ArrivedCall)> handle, size_t limit_bytes = kDefaultLimit,
                std::function<void(bool)> slice = nullptr);
  ArrivingCalls(const ArrivingCalls&) = delete;
  ArrivingCalls& operator=(const ArrivingCalls&) = delete;

  // The batch's calls, taken at `time_ms`, join the queue as far as there
  // is room; working through begins unless it is under way or held.
  void Take(CaptureBatch batch, int64_t time_ms);
  void Hold();
  void Release();
  // Calls dropped for want of room, in all.
  uint64_t dropped() const { return dropped_; }
  size_t waiting() const { return queue_.size(); }

 private:
  void WorkThrough();
  bool HandleNext();

  ui::Form& form_;
  std::function<void(ArrivedCall)> handle_;
  std::function<void(bool)> slice_;
  size_t limit_bytes_;
  std::deque<ArrivedCall> queue_;
  size_t bytes_ = 0;
  uint64_t dropped_ = 0;
  bool working_ = false;
  bool held_ = false;
};

// Now, in ms since 1970 (UTC): when a call was taken.
int64_t NowMs();

}  // namespace capture
