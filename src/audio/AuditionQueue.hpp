#pragma once
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

#include "model/ChannelKind.hpp"
#include "model/Duty.hpp"
#include "model/WavePreset.hpp"

namespace varkoon {

// One audition trigger: sound a pitch with a channel's timbre, or let the
// sounding one go. Eight bytes, so a queue slot is one lock-free atomic word.
struct AuditionRequest {
  enum class Action : uint8_t { press, release };

  Action action = Action::release;
  uint8_t kind = 0;    // ChannelKind
  uint8_t duty = 0;    // Duty
  uint8_t wave = 0;    // WavePreset
  uint8_t volume = 0;  // 0 to 15
  int16_t pitch = 0;   // MIDI note, or the drum on the noise channel

  static AuditionRequest press(ChannelKind kind, Duty duty, WavePreset wave, int64_t volume, int64_t pitch) {
    return {Action::press, static_cast<uint8_t>(kind), static_cast<uint8_t>(duty), static_cast<uint8_t>(wave),
            static_cast<uint8_t>(std::clamp<int64_t>(volume, 0, 15)),
            static_cast<int16_t>(std::clamp<int64_t>(pitch, INT16_MIN, INT16_MAX))};
  }
  static AuditionRequest release() { return {}; }

  ChannelKind channelKind() const { return static_cast<ChannelKind>(kind); }
  Duty dutyValue() const { return static_cast<Duty>(duty); }
  WavePreset wavePreset() const { return static_cast<WavePreset>(wave); }

  friend bool operator==(const AuditionRequest&, const AuditionRequest&) = default;
};

// Carries audition requests from the main thread (the one producer) to the
// render thread (the one consumer) without a lock or an allocation. When full,
// a push drops the oldest request: the newest ones are what the user is doing
// now, and the producer must never wait.
//
// Dropping from the producer's side means both threads may advance the read
// index, so the consumer claims a slot with a compare-exchange after reading
// it: when the producer dropped that slot meanwhile (and may be refilling
// it), the claim fails and the consumer reads the next one.
class AuditionQueue {
 public:
  static constexpr uint64_t capacity = 16;

  // Main thread.
  void push(AuditionRequest request) noexcept {
    const uint64_t head = head_.load(std::memory_order_relaxed);
    uint64_t tail = tail_.load(std::memory_order_acquire);
    // On failure the consumer has just taken one, which makes room as well.
    if (head - tail == capacity)
      tail_.compare_exchange_strong(tail, tail + 1, std::memory_order_acq_rel, std::memory_order_acquire);
    slots_[head % capacity].store(request, std::memory_order_relaxed);
    head_.store(head + 1, std::memory_order_release);
  }

  // Render thread.
  std::optional<AuditionRequest> pop() noexcept {
    uint64_t tail = tail_.load(std::memory_order_acquire);
    while (tail != head_.load(std::memory_order_acquire)) {
      const AuditionRequest request = slots_[tail % capacity].load(std::memory_order_relaxed);
      if (tail_.compare_exchange_weak(tail, tail + 1, std::memory_order_acq_rel, std::memory_order_acquire))
        return request;
    }
    return std::nullopt;
  }

 private:
  static_assert(std::atomic<AuditionRequest>::is_always_lock_free);

  std::array<std::atomic<AuditionRequest>, capacity> slots_{};
  std::atomic<uint64_t> head_{0};  // written by the producer only
  std::atomic<uint64_t> tail_{0};  // the next request to take
};

}  // namespace varkoon
