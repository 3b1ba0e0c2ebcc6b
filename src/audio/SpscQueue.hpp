#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <optional>

namespace varkoon {

// A fixed-size queue from one producer thread to one consumer thread, with
// no lock and no allocation. A push into a full queue drops the new item and
// says so: the producer never waits, and the items already queued are older
// and still owed their release.
template <class T, size_t Capacity>
class SpscQueue {
 public:
  static_assert((Capacity & (Capacity - 1)) == 0, "a power of two");

  bool push(const T& item) noexcept {
    const size_t head = head_.load(std::memory_order_relaxed);
    if (head - tail_.load(std::memory_order_acquire) == Capacity) return false;
    slots_[head % Capacity] = item;
    head_.store(head + 1, std::memory_order_release);
    return true;
  }

  std::optional<T> pop() noexcept {
    const size_t tail = tail_.load(std::memory_order_relaxed);
    if (tail == head_.load(std::memory_order_acquire)) return std::nullopt;
    const T item = slots_[tail % Capacity];
    tail_.store(tail + 1, std::memory_order_release);
    return item;
  }

 private:
  std::array<T, Capacity> slots_{};
  alignas(64) std::atomic<size_t> head_{0};  // written by the producer only
  alignas(64) std::atomic<size_t> tail_{0};  // written by the consumer only
};

}  // namespace varkoon
