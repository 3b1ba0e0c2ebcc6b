#pragma once
#include <array>
#include <cstdint>

#include "model/NoiseVoiceKind.hpp"

namespace varkoon {

// How a noise-channel drum sounds: the noise register's clock gliding from
// its start to its target rate, the register's width, and a percussive
// envelope. The voice plays it; the Game Boy export turns it into a noise
// instrument.
struct DrumFigures {
  float startRate;  // register shifts per second
  float targetRate;
  float glideTime;
  bool shortMode;  // the 7-bit register
  float gain;
  float decayTime;
};

// Indexed by the NoiseVoiceKind raw value: kick, snare, hat, noise.
inline constexpr std::array<DrumFigures, 4> drumSounds{{
    {2400, 420, 0.045f, false, 1.0f, 0.13f},
    {11000, 7000, 0.08f, false, 0.85f, 0.16f},
    {34000, 34000, 0.01f, true, 0.6f, 0.045f},
    {6000, 6000, 0.01f, false, 0.8f, 0.3f},
}};

// The drum a note of this pitch plays; an unknown pitch plays noise.
inline const DrumFigures& drumSoundFor(int64_t pitch) {
  const auto kind = noise_voice_kind::fromRaw(pitch).value_or(NoiseVoiceKind::noise);
  return drumSounds[static_cast<size_t>(noise_voice_kind::rawValue(kind))];
}

}  // namespace varkoon
