#pragma once
#include <array>
#include <atomic>
#include <cstdint>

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
// thread without a lock or a wait: three slots, one the writer fills, one the
// reader holds, and one in between that each side swaps its own with in one
// atomic exchange; a mark on the middle slot tells the reader it is new.
class AuditionTimbreBox {
 public:
  // Main thread.
  void store(const AuditionTimbre& timbre) noexcept {
    slots_[back_] = timbre;
    back_ = middle_.exchange(static_cast<uint8_t>(back_ | fresh), std::memory_order_acq_rel) & slotMask;
  }

  // Render thread. False when nothing was stored since the last load; `into`
  // is left as it was then.
  bool load(AuditionTimbre& into) noexcept {
    if ((middle_.load(std::memory_order_acquire) & fresh) == 0) return false;
    front_ = middle_.exchange(front_, std::memory_order_acq_rel) & slotMask;
    into = slots_[front_];
    return true;
  }

 private:
  static constexpr uint8_t fresh = 4;
  static constexpr uint8_t slotMask = 3;

  std::array<AuditionTimbre, 3> slots_{};
  uint8_t back_ = 0;  // main thread only
  std::atomic<uint8_t> middle_{1};
  uint8_t front_ = 2;  // render thread only
};

}  // namespace varkoon
