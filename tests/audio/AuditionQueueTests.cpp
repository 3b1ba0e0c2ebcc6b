#include "audio/AuditionQueue.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace varkoon {
namespace {

// Numbered items, so that order and loss are visible.
using NumberQueue = DroppingQueue<int64_t>;

std::vector<int64_t> drain(NumberQueue& queue) {
  std::vector<int64_t> taken;
  while (const auto n = queue.pop()) taken.push_back(*n);
  return taken;
}

TEST(AuditionQueue, KeepsOrderAndDropsTheOldestWhenFull) {
  const int64_t cap = static_cast<int64_t>(NumberQueue::capacity);
  const struct {
    int64_t pushed;
    int64_t firstKept;
  } cases[] = {{0, 0}, {3, 0}, {cap, 0}, {cap + 1, 1}, {3 * cap + 5, 2 * cap + 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pushed);
    NumberQueue queue;
    for (int64_t n = 0; n < c.pushed; ++n) queue.push(n);
    std::vector<int64_t> expected;
    for (int64_t n = c.firstKept; n < c.pushed; ++n) expected.push_back(n);
    EXPECT_EQ(drain(queue), expected);
    EXPECT_FALSE(queue.pop());
  }
}

TEST(AuditionQueue, KeepsPressesAndReleasesApartAndRefillsAfterDraining) {
  AuditionQueue queue;
  const AuditionRequest press = AuditionRequest::press();
  for (int round = 0; round < 3 * static_cast<int>(AuditionQueue::capacity); ++round) {
    queue.push(press);
    queue.push(AuditionRequest::release());
    EXPECT_EQ(queue.pop(), press);
    EXPECT_EQ(queue.pop(), AuditionRequest::release());
    EXPECT_FALSE(queue.pop());
  }
}

// Run under ThreadSanitizer too: a producer that overflows the queue over and
// over while the consumer takes what it can. The consumer never sees a
// request twice or out of order, and the last request always arrives.
TEST(AuditionQueue, ProducerNeverWaitsAndTheConsumerSeesAnOrderedSubset) {
  NumberQueue queue;
  constexpr int64_t total = 200000;
  std::atomic<bool> producing{true};
  std::vector<int64_t> taken;
  std::thread consumer([&] {
    const auto take = [&] {
      for (const int64_t n : drain(queue)) taken.push_back(n);
    };
    while (producing.load()) take();
    take();
  });
  for (int64_t n = 0; n < total; ++n) queue.push(n);
  producing.store(false);
  consumer.join();
  ASSERT_FALSE(taken.empty());
  for (size_t i = 1; i < taken.size(); ++i) ASSERT_LT(taken[i - 1], taken[i]) << i;
  EXPECT_EQ(taken.back(), total - 1);
}

}  // namespace
}  // namespace varkoon
