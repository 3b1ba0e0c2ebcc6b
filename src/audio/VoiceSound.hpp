#pragma once
#include <array>
#include <span>

#include "audio/Envelope.hpp"
#include "audio/RenderEvent.hpp"
#include "model/Channel.hpp"

namespace varkoon {

inline constexpr int waveTableSize = 32;

// A drum row as the noise voice takes it (see DrumSound).
struct DrumTone {
  float startRate = 6000;  // register shifts per second
  float targetRate = 6000;
  float glideTime = 0.01f;
  bool shortMode = false;
  float gain = 0.8f;
  float decayTime = 0.3f;
  float length = 0;  // seconds before it stops; 0 when it plays out its decay

  static DrumTone of(const DrumSound& drum);
};

// How a channel sounds, whoever plays it: the song's render, the audition and
// the notes played in all start their voices from one of these, built from
// the channel on the main thread. Fixed size, so that it crosses to the
// render thread as a plain copy.
struct VoiceSound {
  ChannelKind kind = ChannelKind::pulse1;
  float level = 0;        // volume / volumeMax
  float duty = 0.5f;      // pulse duty fraction, filled for every kind
  ToneEnvelope envelope;  // pulse and wave channels
  std::array<float, waveTableSize> table{};  // the wave channel's, drawn or preset
  // The noise channel's rows, the first `drumCount` set; a note's pitch
  // picks one, a pitch naming none the last, as the noise drum always was.
  std::array<DrumTone, DrumSound::maxRows> drums{};
  size_t drumCount = 0;

  // The channel's sound with `instrument` (see Channel::instrument) at the
  // channel's level.
  static VoiceSound of(const Channel& channel, int64_t instrument = 0);

  const DrumTone& drum(int64_t pitch) const {
    const bool named = pitch >= 0 && pitch < static_cast<int64_t>(drumCount);
    return drums[named ? static_cast<size_t>(pitch) : drumCount - 1];
  }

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
