// The queue of code that runs inside other programs and the handing over
// of what it holds (core/bounded_queue.h), natively: its bounds in items
// and bytes, the room an item takes before it is made, the batches that
// keep their room until delivered, and every loss counted.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "core/bounded_queue.h"

namespace {

using Queue = core::BoundedQueue<std::string>;

std::vector<std::string> Items(const core::Batch<std::string>& batch) { return batch.items; }

// Reservations against the bounds, one after the other: which are granted,
// and what is counted as lost.
TEST(BoundedQueue, RoomIsGrantedWithinItemsAndBytesAndTheRestIsLost) {
  const struct {
    const char* what;
    core::QueueBounds bounds;
    std::vector<size_t> sizes;
    std::vector<bool> granted;
  } cases[] = {
      {"items", {3, 1000}, {1, 1, 1, 1, 1}, {true, true, true, false, false}},
      {"bytes", {100, 100}, {60, 50, 40, 1}, {true, false, true, false}},
      {"an item larger than the whole budget", {100, 100}, {101, 100}, {false, true}},
      {"exactly full", {2, 10}, {4, 6, 0}, {true, true, false}},
  };
  for (const auto& c : cases) {
    Queue queue(c.bounds);
    uint64_t lost = 0;
    for (size_t i = 0; i < c.sizes.size(); ++i) {
      EXPECT_EQ(queue.Reserve(c.sizes[i]), c.granted[i]) << c.what << " #" << i;
      if (!c.granted[i]) ++lost;
    }
    EXPECT_EQ(queue.lost(), lost) << c.what;
  }
}

TEST(BoundedQueue, ARoomNotUsedGoesBackAndIsCountedOnlyWhenSomethingWasLost) {
  Queue queue({10, 100});
  ASSERT_TRUE(queue.Reserve(100));
  EXPECT_FALSE(queue.Reserve(1));
  queue.Unreserve(100, false);  // nothing to keep after all: not a loss
  EXPECT_EQ(queue.lost(), 1u);
  EXPECT_EQ(queue.bytes(), 0u);
  ASSERT_TRUE(queue.Reserve(100));
  queue.Unreserve(100, true);  // no memory for it: lost
  EXPECT_EQ(queue.lost(), 2u);
  EXPECT_EQ(queue.items(), 0u);
}

// Only the first item into an empty queue asks for its taker to be woken.
TEST(BoundedQueue, OnlyAnItemIntoAnEmptyQueueWakesTheTaker) {
  Queue queue({10, 100});
  bool wake = false;
  EXPECT_TRUE(queue.Add("a", 1, &wake));
  EXPECT_TRUE(wake);
  EXPECT_TRUE(queue.Add("b", 1, &wake));
  EXPECT_FALSE(wake);
  core::Batch<std::string> batch;
  ASSERT_TRUE(queue.TakeBatch({10, 100}, &batch));
  EXPECT_TRUE(queue.Add("c", 1, &wake));
  EXPECT_TRUE(wake) << "taken out: empty again, though the batch still holds its room";
}

// A batch takes the oldest items as its limits let, at least one however
// large; its room stays taken until it is released, so the queue and the
// batch on its way stay within the bounds together.
TEST(BoundedQueue, ABatchTakesTheOldestAndKeepsItsRoomUntilReleased) {
  Queue queue({10, 100});
  bool wake = false;
  for (const char* item : {"a", "b", "c", "d", "e"}) ASSERT_TRUE(queue.Add(item, 10, &wake));
  ASSERT_TRUE(queue.Add("big", 40, &wake));
  core::Batch<std::string> batch;
  ASSERT_TRUE(queue.TakeBatch({2, 1000}, &batch));
  EXPECT_EQ(Items(batch), (std::vector<std::string>{"a", "b"})) << "two items at most";
  EXPECT_EQ(batch.bytes, 20u);
  EXPECT_EQ(queue.bytes(), 90u) << "still taken";
  EXPECT_FALSE(queue.Reserve(11)) << "the batch's room is not free yet";
  queue.Release(&batch);
  EXPECT_TRUE(batch.empty());
  EXPECT_EQ(queue.bytes(), 70u);
  ASSERT_TRUE(queue.TakeBatch({10, 25}, &batch));
  EXPECT_EQ(Items(batch), (std::vector<std::string>{"c", "d"})) << "25 bytes at most";
  queue.Release(&batch);
  ASSERT_TRUE(queue.TakeBatch({10, 25}, &batch));
  EXPECT_EQ(Items(batch), (std::vector<std::string>{"e"}));
  queue.Release(&batch);
  ASSERT_TRUE(queue.TakeBatch({10, 25}, &batch));
  EXPECT_EQ(Items(batch), (std::vector<std::string>{"big"})) << "alone, larger than the limit";
  queue.Release(&batch);
  EXPECT_FALSE(queue.TakeBatch({10, 25}, &batch));
  EXPECT_EQ(queue.bytes(), 0u);
  EXPECT_EQ(queue.items(), 0u);
  EXPECT_EQ(queue.lost(), 1u) << "the room refused above, nothing else";
}

TEST(BoundedQueue, WhatIsGivenUpIsCountedAndItsRoomFreed) {
  Queue queue({10, 100});
  bool wake = false;
  for (const char* item : {"a", "b", "c", "d"}) ASSERT_TRUE(queue.Add(item, 5, &wake));
  core::Batch<std::string> batch;
  ASSERT_TRUE(queue.TakeBatch({1, 100}, &batch));
  queue.Drop(&batch);
  EXPECT_TRUE(batch.empty());
  EXPECT_EQ(queue.lost(), 1u);
  queue.DropQueued();
  EXPECT_EQ(queue.lost(), 4u);
  EXPECT_TRUE(queue.empty());
  EXPECT_EQ(queue.bytes(), 0u);
  queue.Lose(3);
  EXPECT_EQ(queue.lost(), 7u);
  queue.ResetLost();
  EXPECT_EQ(queue.lost(), 0u);
}

// An item whose move fails for want of memory, as a queue's growth can.
struct Fragile {
  explicit Fragile(bool fail = false) : fail(fail) {}
  Fragile(Fragile&& other) : fail(other.fail) {
    if (fail) throw std::bad_alloc();
  }
  Fragile& operator=(Fragile&&) = default;
  bool fail;
};

TEST(BoundedQueue, AnItemThatCannotBeQueuedIsLostNotThrown) {
  core::BoundedQueue<Fragile> queue({10, 100});
  bool wake = true;
  EXPECT_FALSE(queue.Add(Fragile(true), 10, &wake));
  EXPECT_FALSE(wake);
  EXPECT_EQ(queue.lost(), 1u);
  EXPECT_EQ(queue.bytes(), 0u) << "its room went back";
  EXPECT_TRUE(queue.Add(Fragile(false), 10, &wake));
  EXPECT_TRUE(wake);
}

// The handing over: batches in order while the receiver takes them; one it
// does not take waits, first, for the next try; one there is no memory to
// encode is dropped and counted; each carries the count of what was lost.
TEST(DeliverBatches, BatchesGoInOrderAndOneNotTakenWaitsFirstForTheNextTry) {
  Queue queue({100, 1000});
  bool wake = false;
  for (int i = 0; i < 7; ++i) ASSERT_TRUE(queue.Add(std::to_string(i), 10, &wake));
  queue.Lose(2);
  std::vector<std::string> sent;
  std::vector<uint64_t> lost_told;
  bool receiver_takes = true;
  int offered = 0;
  auto encode = [&](const std::vector<std::string>& items, uint64_t lost, std::vector<uint8_t>* wire) {
    lost_told.push_back(lost);
    for (const auto& item : items) wire->insert(wire->end(), item.begin(), item.end());
  };
  auto send = [&](const std::vector<uint8_t>& wire) {
    ++offered;
    if (!receiver_takes) return false;
    sent.emplace_back(wire.begin(), wire.end());
    return true;
  };
  core::Batch<std::string> batch;
  receiver_takes = false;
  EXPECT_FALSE(core::DeliverBatches(queue, &batch, {3, 1000}, encode, send));
  EXPECT_EQ(offered, 1);
  EXPECT_EQ(Items(batch), (std::vector<std::string>{"0", "1", "2"})) << "kept";
  EXPECT_EQ(queue.bytes(), 70u) << "and still counted";
  ASSERT_TRUE(queue.Add("7", 10, &wake));
  receiver_takes = true;
  EXPECT_TRUE(core::DeliverBatches(queue, &batch, {3, 1000}, encode, send));
  EXPECT_EQ(sent, (std::vector<std::string>{"012", "345", "67"}));
  EXPECT_EQ(lost_told, (std::vector<uint64_t>{2, 2, 2, 2}));
  EXPECT_EQ(queue.bytes(), 0u);
  EXPECT_TRUE(batch.empty());

  // What arrives while a round goes waits for the next one.
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(queue.Add("r" + std::to_string(i), 10, &wake));
  sent.clear();
  auto send_and_add = [&](const std::vector<uint8_t>& wire) {
    sent.emplace_back(wire.begin(), wire.end());
    bool ignored = false;
    queue.Add("late", 10, &ignored);
    return true;
  };
  EXPECT_TRUE(core::DeliverBatches(queue, &batch, {3, 1000}, encode, send_and_add));
  EXPECT_EQ(sent, (std::vector<std::string>{"r0r1r2", "r3"}));
  EXPECT_EQ(queue.queued(), 2u);
  sent.clear();
  EXPECT_TRUE(core::DeliverBatches(queue, &batch, {3, 1000}, encode, send));
  EXPECT_EQ(sent, (std::vector<std::string>{"latelate"}));

  for (int i = 0; i < 4; ++i) ASSERT_TRUE(queue.Add("x", 10, &wake));
  int encoded = 0;
  auto failing_encode = [&](const std::vector<std::string>&, uint64_t, std::vector<uint8_t>*) {
    if (++encoded == 1) throw std::bad_alloc();
  };
  sent.clear();
  EXPECT_TRUE(core::DeliverBatches(queue, &batch, {2, 1000}, failing_encode, send));
  EXPECT_EQ(sent.size(), 1u) << "the second batch went";
  EXPECT_EQ(queue.lost(), 4u) << "the first, two items, counted";
  EXPECT_EQ(queue.bytes(), 0u);
}

}  // namespace
