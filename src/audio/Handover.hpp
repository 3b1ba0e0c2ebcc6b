#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <type_traits>

namespace varkoon {

// Hands the newest value from one writer thread to one reader thread without
// a lock, a wait or an allocation: three slots, one the writer fills, one the
// reader holds, and one in between that each side swaps its own with in one
// atomic exchange; a mark on the middle slot tells the reader it is new. The
// reader only ever sees whole values, each newer than the one before.
template <class T>
class Handover {
  static_assert(std::is_trivially_copyable_v<T>, "a copy must never allocate");

 public:
  // The writer's thread.
  void store(const T& value) noexcept {
    slots_[back_] = value;
    back_ = middle_.exchange(static_cast<uint8_t>(back_ | fresh), std::memory_order_acq_rel) & slotMask;
  }

  // The reader's thread. False when nothing was stored since the last load;
  // `into` is left as it was then.
  bool load(T& into) noexcept {
    if ((middle_.load(std::memory_order_acquire) & fresh) == 0) return false;
    front_ = middle_.exchange(front_, std::memory_order_acq_rel) & slotMask;
    into = slots_[front_];
    return true;
  }

 private:
  static constexpr uint8_t fresh = 4;
  static constexpr uint8_t slotMask = 3;

  std::array<T, 3> slots_{};
  uint8_t back_ = 0;  // writer only
  std::atomic<uint8_t> middle_{1};
  uint8_t front_ = 2;  // reader only
};

}  // namespace varkoon
