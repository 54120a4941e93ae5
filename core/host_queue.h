// core::BoundedQueue for the threads of a program we run inside: every
// call under one slim lock, held by scope, and an event that wakes the
// thread taking from it when an item arrives in an empty queue (it takes
// everything then; an event set for each item would cost each hooked call
// a trip to the system). Nothing allocates while the lock is held but the
// queue's own room for an item, and nothing throws.
#pragma once

#include <windows.h>

#include "core/bounded_queue.h"
#include "core/srw_lock.h"

namespace core {

template <typename Item>
class HostQueue {
 public:
  explicit HostQueue(QueueBounds bounds) noexcept
      : queue_(bounds), wake_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
  ~HostQueue() {
    if (wake_) CloseHandle(wake_);
  }
  HostQueue(const HostQueue&) = delete;
  HostQueue& operator=(const HostQueue&) = delete;

  // Set when an item arrives in an empty queue; null when it could not be made.
  HANDLE wake() const noexcept { return wake_; }

  bool Reserve(size_t bytes) noexcept {
    ExclusiveLock hold(&lock_);
    return queue_.Reserve(bytes);
  }
  void Unreserve(size_t bytes, bool lost) noexcept {
    ExclusiveLock hold(&lock_);
    queue_.Unreserve(bytes, lost);
  }
  void Push(Item&& item, size_t bytes) noexcept {
    bool wake = false;
    {
      ExclusiveLock hold(&lock_);
      wake = queue_.Push(std::move(item), bytes);
    }
    if (wake) SetEvent(wake_);
  }
  bool Add(Item&& item, size_t bytes) noexcept {
    bool wake = false, kept = false;
    {
      ExclusiveLock hold(&lock_);
      kept = queue_.Add(std::move(item), bytes, &wake);
    }
    if (wake) SetEvent(wake_);
    return kept;
  }
  bool TakeBatch(QueueBounds limit, Batch<Item>* batch) noexcept {
    ExclusiveLock hold(&lock_);
    return queue_.TakeBatch(limit, batch);
  }
  void Release(Batch<Item>* batch) noexcept {
    ExclusiveLock hold(&lock_);
    queue_.Release(batch);
  }
  void Drop(Batch<Item>* batch) noexcept {
    ExclusiveLock hold(&lock_);
    queue_.Drop(batch);
  }
  void DropQueued() noexcept {
    ExclusiveLock hold(&lock_);
    queue_.DropQueued();
  }
  void Lose(uint64_t count) noexcept {
    ExclusiveLock hold(&lock_);
    queue_.Lose(count);
  }
  void ResetLost() noexcept {
    ExclusiveLock hold(&lock_);
    queue_.ResetLost();
  }
  uint64_t lost() noexcept {
    SharedLock hold(&lock_);
    return queue_.lost();
  }
  bool empty() noexcept {
    SharedLock hold(&lock_);
    return queue_.empty();
  }
  size_t queued() noexcept {
    SharedLock hold(&lock_);
    return queue_.queued();
  }

 private:
  SRWLOCK lock_ = SRWLOCK_INIT;
  BoundedQueue<Item> queue_;
  HANDLE wake_;
};

}  // namespace core
