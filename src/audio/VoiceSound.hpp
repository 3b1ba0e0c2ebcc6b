#pragma once
#include <array>
#include <span>

#include "audio/Envelope.hpp"
#include "audio/RenderEvent.hpp"
#include "model/Channel.hpp"

namespace varkoon {

inline constexpr int waveTableSize = 32;

// How a channel sounds, whoever plays it: the song's render, the audition and
// the notes played in all start their voices from one of these, built from
// the channel on the main thread. Fixed size, so that it crosses to the
// render thread as a plain copy.
struct VoiceSound {
  ChannelKind kind = ChannelKind::pulse1;
  float level = 0;        // volume / 15
  float duty = 0.5f;      // pulse duty fraction, filled for every kind
  ToneEnvelope envelope;  // pulse and wave channels
  std::array<float, waveTableSize> table{};  // the wave channel's, drawn or preset

  static VoiceSound of(const Channel& channel);

  // What the oscillator reads: the table on the wave channel, else nothing.
  std::span<const float> wave() const {
    return kind == ChannelKind::wave ? std::span<const float>(table) : std::span<const float>();
  }
};

// A voice's start: the sound and the note it plays, with the note's effects.
struct VoiceStart {
  VoiceSound sound;
  RenderEvent note;
};

// The 32-step, 16-level table of a wave preset, samples from -1 to 1.
std::array<float, waveTableSize> waveTable(WavePreset preset);
// A drawn wave's table; a preset's levels give exactly the preset's table.
std::array<float, waveTableSize> waveTable(const WaveLevels& levels);

float dutyFraction(Duty duty);

}  // namespace varkoon
