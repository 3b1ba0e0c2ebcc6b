#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

namespace varkoon {

// One audition trigger: sound the newest pressed note (its sound and pitch
// cross separately, see Audition), or let the sounding one go.
struct AuditionRequest {
  enum class Action : uint8_t { press, release };

  Action action = Action::release;

  static AuditionRequest press() { return {Action::press}; }
  static AuditionRequest release() { return {}; }

  friend bool operator==(const AuditionRequest&, const AuditionRequest&) = default;
};

// Carries items from the main thread (the one producer) to the render thread
// (the one consumer) without a lock or an allocation; each slot is one
// lock-free atomic word. When full, a push drops the oldest item: the newest
// ones are what the user is doing now, and the producer must never wait.
//
// Dropping from the producer's side means both threads may advance the read
// index, so the consumer claims a slot with a compare-exchange after reading
// it: when the producer dropped that slot meanwhile (and may be refilling
// it), the claim fails and the consumer reads the next one.
template <class Item>
class DroppingQueue {
 public:
  static constexpr uint64_t capacity = 16;

  // Main thread.
  void push(Item item) noexcept {
    const uint64_t head = head_.load(std::memory_order_relaxed);
    uint64_t tail = tail_.load(std::memory_order_acquire);
    // On failure the consumer has just taken one, which makes room as well.
    if (head - tail == capacity)
      tail_.compare_exchange_strong(tail, tail + 1, std::memory_order_acq_rel, std::memory_order_acquire);
    slots_[head % capacity].store(item, std::memory_order_relaxed);
    head_.store(head + 1, std::memory_order_release);
  }

  // Render thread.
  std::optional<Item> pop() noexcept {
    uint64_t tail = tail_.load(std::memory_order_acquire);
    while (tail != head_.load(std::memory_order_acquire)) {
      const Item item = slots_[tail % capacity].load(std::memory_order_relaxed);
      if (tail_.compare_exchange_weak(tail, tail + 1, std::memory_order_acq_rel, std::memory_order_acquire))
        return item;
    }
    return std::nullopt;
  }

 private:
  static_assert(std::atomic<Item>::is_always_lock_free);

  std::array<std::atomic<Item>, capacity> slots_{};
  std::atomic<uint64_t> head_{0};  // written by the producer only
  std::atomic<uint64_t> tail_{0};  // the next item to take
};

using AuditionQueue = DroppingQueue<AuditionRequest>;

}  // namespace varkoon
