// The queue of code that runs inside other programs (the capture provider's
// calls, the message log's entries) and the handing over of what it holds,
// a batch at a time. Plain C++ without the platform and without a lock, so
// that every build and a native one share and test it; core::HostQueue
// (core/host_queue.h) holds it under a lock with the event that wakes the
// thread that takes from it.
//
// The queue is bounded in items and in bytes. An item's room is taken
// before its data is made or copied, so an item that cannot be kept costs
// nothing but a count; what cannot be kept is counted as lost. A batch
// taken keeps its room until it is delivered or given up: the queue and the
// batch on its way stay within the bounds together. Nothing here throws: an
// allocation that fails loses the item, counted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <new>
#include <utility>
#include <vector>

namespace core {

// Items and bytes at most: of a queue, or of one batch.
struct QueueBounds {
  size_t items;
  size_t bytes;
};

// Items taken from the queue and not yet delivered, with the bytes they
// were counted at.
template <typename Item>
struct Batch {
  std::vector<Item> items;
  size_t bytes = 0;
  bool empty() const { return items.empty(); }
};

template <typename Item>
class BoundedQueue {
 public:
  explicit BoundedQueue(QueueBounds bounds) noexcept : bounds_(bounds) {}
  BoundedQueue(const BoundedQueue&) = delete;
  BoundedQueue& operator=(const BoundedQueue&) = delete;

  // Room for one item counted at `bytes`; false, and counted as lost, when
  // the bounds have none.
  bool Reserve(size_t bytes) noexcept {
    if (items_ >= bounds_.items || bytes > bounds_.bytes - bytes_) {
      ++lost_;
      return false;
    }
    ++items_;
    bytes_ += bytes;
    return true;
  }
  // Room reserved and not used after all goes back; counted as lost when
  // the item was lost with it, not when there was nothing to keep.
  void Unreserve(size_t bytes, bool lost) noexcept {
    Free(1, bytes);
    if (lost) ++lost_;
  }
  // An item whose room was reserved at `bytes`, queued. True when the queue
  // held nothing before: only then is its taker to be woken (it takes
  // everything when it wakes). Without memory for it the item is lost,
  // counted, and its room goes back.
  bool Push(Item&& item, size_t bytes) noexcept {
    try {
      const bool was_empty = queued_.empty();
      queued_.push_back({std::move(item), bytes});
      return was_empty;
    } catch (...) {
      Unreserve(bytes, true);
      return false;
    }
  }
  // Reserve and Push at once, for an item made before its room was asked
  // for. `wake` as Push answers it; false when the item was not kept.
  bool Add(Item&& item, size_t bytes, bool* wake) noexcept {
    *wake = false;
    if (!Reserve(bytes)) return false;
    const uint64_t lost_before = lost_;
    *wake = Push(std::move(item), bytes);
    return lost_ == lost_before;
  }

  // The oldest items, as many as `limit` lets (at least one while any
  // waits, however large), moved to the end of the empty *batch; their
  // room stays taken until Release or Drop. False when nothing was taken.
  bool TakeBatch(QueueBounds limit, Batch<Item>* batch) noexcept {
    while (!queued_.empty() && batch->items.size() < limit.items &&
           (batch->items.empty() || queued_.front().bytes <= limit.bytes - batch->bytes)) {
      try {
        batch->items.push_back(std::move(queued_.front().item));
      } catch (...) {
        break;  // no memory for a longer batch: the rest waits
      }
      batch->bytes += queued_.front().bytes;
      queued_.pop_front();
    }
    return !batch->empty();
  }
  // A batch delivered: its room goes back and it is emptied.
  void Release(Batch<Item>* batch) noexcept {
    Free(batch->items.size(), batch->bytes);
    batch->items.clear();
    batch->bytes = 0;
  }
  // A batch given up (nobody takes it, or no memory to send it): as
  // Release, and its items counted as lost.
  void Drop(Batch<Item>* batch) noexcept {
    lost_ += batch->items.size();
    Release(batch);
  }
  // Everything queued given up, counted as lost.
  void DropQueued() noexcept {
    lost_ += queued_.size();
    size_t bytes = 0;
    for (const Slot& s : queued_) bytes += s.bytes;
    Free(queued_.size(), bytes);
    queued_.clear();
  }
  // Items lost elsewhere (one that could not be made), counted here.
  void Lose(uint64_t count) noexcept { lost_ += count; }
  // A new count from now on (a new session's).
  void ResetLost() noexcept { lost_ = 0; }

  uint64_t lost() const noexcept { return lost_; }
  bool empty() const noexcept { return queued_.empty(); }
  // Items queued, not taken in a batch.
  size_t queued() const noexcept { return queued_.size(); }
  // What the queue and the batches taken from it hold now.
  size_t items() const noexcept { return items_; }
  size_t bytes() const noexcept { return bytes_; }

 private:
  struct Slot {
    Item item;
    size_t bytes;
  };
  void Free(size_t items, size_t bytes) noexcept {
    items_ -= items < items_ ? items : items_;
    bytes_ -= bytes < bytes_ ? bytes : bytes_;
  }

  QueueBounds bounds_;
  std::deque<Slot> queued_;
  size_t items_ = 0;  // reserved, queued or in a batch taken
  size_t bytes_ = 0;
  uint64_t lost_ = 0;
};

// Hands over the batch that waits in *batch and what the queue holds when
// it starts, a batch at a time and in order, for as long as the receiver
// takes them: a batch is taken when none waits, encoded by
// encode(batch.items, lost, &wire) and given to send(wire), which answers
// whether the receiver took it. What arrives meanwhile waits for the next
// round (gathering into fewer batches, not chased one small batch at a
// time). A batch the receiver did not take stays in *batch, first for the
// next try. A batch there is no memory to encode is dropped, counted.
// False when the receiver did not take one.
//
// `queue` is a BoundedQueue or anything with its TakeBatch, Release, Drop,
// queued and lost (core::HostQueue, which locks each of them).
template <typename Queue, typename Item, typename Encode, typename Send>
bool DeliverBatches(Queue& queue, Batch<Item>* batch, QueueBounds limit, Encode encode, Send send) noexcept {
  size_t left = queue.queued();
  for (;;) {
    if (batch->empty()) {
      if (left == 0) return true;
      const QueueBounds round{limit.items < left ? limit.items : left, limit.bytes};
      if (!queue.TakeBatch(round, batch)) return true;
      left -= batch->items.size() < left ? batch->items.size() : left;
    }
    std::vector<uint8_t> wire;
    try {
      encode(batch->items, queue.lost(), &wire);
    } catch (...) {
      queue.Drop(batch);
      continue;
    }
    if (!send(wire)) return false;
    queue.Release(batch);
  }
}

}  // namespace core
