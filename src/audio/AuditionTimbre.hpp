#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "audio/Envelope.hpp"
#include "audio/RenderPattern.hpp"

namespace varkoon {

// What a press sounds besides its pitch and the channel's duty, wave and
// volume: the channel's envelope and drawn wave, and the note's effects. The
// default is the kind's own envelope, the preset wave and no effects.
struct AuditionTimbre {
  bool ownEnvelope = false;
  bool drawn = false;
  ToneEnvelope envelope;
  std::array<uint8_t, waveTableSize> levels{};
  float slide = 0;
  float slideSeconds = 0;
  float vibrato = 0;
  std::array<float, 2> arp{0, 0};
};

// Hands the timbre of the newest press from the main thread to the render
// thread without a lock: a sequence count that is odd while a store is under
// way, so a read that overlaps a store is told and keeps what it had.
class AuditionTimbreBox {
 public:
  static_assert(std::is_trivially_copyable_v<AuditionTimbre>);
  static constexpr size_t wordCount = (sizeof(AuditionTimbre) + 7) / 8;

  // Main thread.
  void store(const AuditionTimbre& timbre) noexcept {
    std::array<uint64_t, wordCount> words{};
    std::memcpy(words.data(), &timbre, sizeof timbre);
    const uint64_t sequence = sequence_.load(std::memory_order_relaxed);
    sequence_.store(sequence + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    for (size_t i = 0; i < wordCount; ++i) words_[i].store(words[i], std::memory_order_relaxed);
    sequence_.store(sequence + 2, std::memory_order_release);
  }

  // Render thread. Never waits: false when a store was under way.
  bool load(AuditionTimbre& into) const noexcept {
    const uint64_t before = sequence_.load(std::memory_order_acquire);
    if (before % 2 != 0) return false;
    std::array<uint64_t, wordCount> words{};
    for (size_t i = 0; i < wordCount; ++i) words[i] = words_[i].load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    if (sequence_.load(std::memory_order_relaxed) != before) return false;
    std::memcpy(static_cast<void*>(&into), words.data(), sizeof into);
    return true;
  }

 private:
  std::atomic<uint64_t> sequence_{0};
  std::array<std::atomic<uint64_t>, wordCount> words_{};
};

}  // namespace varkoon
