#pragma once
#include "audio/VoiceSound.hpp"

namespace varkoon {

// The default channel's sound of `kind` with `envelope` for its tones.
inline VoiceSound soundOf(ChannelKind kind, const ToneEnvelope& envelope) {
  VoiceSound sound = VoiceSound::of(Channel::defaultFor(kind));
  sound.envelope = envelope;
  return sound;
}

}  // namespace varkoon
