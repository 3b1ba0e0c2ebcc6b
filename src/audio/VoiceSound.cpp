/*
 * Turns a channel of the song model into the plain, fixed-size values a voice plays from. Model
 * values are clamped on the way, so the rendering code can use them without checking ranges again.
 */
#include "audio/VoiceSound.hpp"

#include <algorithm>

namespace varkoon {

DrumTone DrumTone::of(const DrumSound& drum) {
  const DrumSound d = drum.clamped();
  // The order here must follow the fields of DrumTone. A missing length becomes 0, which the voice
  // takes as no cut.
  return {static_cast<float>(d.clock),     static_cast<float>(d.clockEnd), static_cast<float>(d.glide),
          d.shortWidth,                    static_cast<float>(d.level),    static_cast<float>(d.decay),
          static_cast<float>(d.length.value_or(0))};
}

VoiceSound VoiceSound::of(const Channel& channel, int64_t instrument) {
  const Instrument timbre = channel.instrument(instrument);
  VoiceSound sound{
      .kind = channel.kind,
      .level = static_cast<float>(std::clamp<int64_t>(channel.volume, 0, Channel::volumeMax)) /
               static_cast<float>(Channel::volumeMax),
      .duty = dutyFraction(timbre.duty),
      .envelope = ToneEnvelope::of(timbre.envelope.clamped()),
  };
  // A drawn table wins over the preset. Other kinds keep the table at zeros.
  if (channel.kind == ChannelKind::wave)
    sound.table = timbre.waveTable ? waveTable(*timbre.waveTable) : waveTable(timbre.wave);
  // Rows beyond the array's size are dropped. drum() falls back to row drumCount - 1, so the count
  // must match the rows filled.
  if (channel.kind == ChannelKind::noise)
    for (const DrumSound& drum : channel.drumSet())
      if (sound.drumCount < sound.drums.size()) sound.drums[sound.drumCount++] = DrumTone::of(drum);
  return sound;
}

std::array<float, waveTableSize> waveTable(WavePreset preset) { return waveTable(presetLevels(preset)); }

// Level 0 is -1 and the highest level +1.
std::array<float, waveTableSize> waveTable(const WaveLevels& levels) {
  std::array<float, waveTableSize> table{};
  for (size_t i = 0; i < table.size(); ++i) {
    const auto level = static_cast<float>(std::clamp<int64_t>(levels[i], 0, waveLevelMax));
    // Scales 0..max to 0..2 and then shifts it down by 1, so a quarter of the maximum gives -0.5.
    table[i] = level / static_cast<float>(waveLevelMax) * 2.0f - 1.0f;
  }
  return table;
}

float dutyFraction(Duty duty) {
  switch (duty) {
    case Duty::d125: return 0.125f;
    case Duty::d25: return 0.25f;
    case Duty::d50: return 0.5f;
    case Duty::d75: return 0.75f;
  }
  return 0.5f;
}

}  // namespace varkoon
