#pragma once
#include <array>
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

}  // namespace varkoon
