#include "model/DrumSound.hpp"

#include "model/NoiseVoiceKind.hpp"

namespace varkoon {

DrumSound DrumSound::clamped() const {
  DrumSound d = *this;
  d.clock = clockRange.clamped(clock);
  d.clockEnd = clockRange.clamped(clockEnd);
  d.glide = glideRange.clamped(glide);
  d.level = levelRange.clamped(level);
  d.decay = decayRange.clamped(decay);
  if (length) d.length = lengthRange.clamped(*length);
  return d;
}

// The figures are those of the float table the voice once held, so the
// default set sounds exactly as the fixed drums did.
const std::vector<DrumSound>& DrumSound::defaultSet() {
  static const std::vector<DrumSound> set{
      {std::string(noise_voice_kind::label(NoiseVoiceKind::kick)), false, 2400, 420, 0.045f, 1.0f, 0.13f, {}},
      {std::string(noise_voice_kind::label(NoiseVoiceKind::snare)), false, 11000, 7000, 0.08f, 0.85f, 0.16f, {}},
      {std::string(noise_voice_kind::label(NoiseVoiceKind::hat)), true, 34000, 34000, 0.01f, 0.6f, 0.045f, {}},
      {std::string(noise_voice_kind::label(NoiseVoiceKind::noise)), false, 6000, 6000, 0.01f, 0.8f, 0.3f, {}},
  };
  return set;
}

}  // namespace varkoon
