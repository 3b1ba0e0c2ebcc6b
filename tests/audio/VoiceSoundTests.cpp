/*
 * Builds channels with settings beyond their range and checks that the sound a voice receives is
 * already limited, along with its duty, envelope and wave table.
 */
#include "audio/VoiceSound.hpp"

#include <gtest/gtest.h>

namespace varkoon {
namespace {

// Every voice starts from this one setup, so the limits a document reader
// would apply hold here too, for channels built in code.
TEST(VoiceSound, TakesTheChannelsSoundWithinItsLimits) {
  // Volume 40 must come out as level 1 and -3 as 0, an attack of 1e9 as 2, and the wave level 99
  // as 1. The drawn channel keeps its default volume, which is expected as 11 of 15.
  Channel loud = Channel::defaultFor(ChannelKind::pulse2);
  loud.volume = 40;
  loud.duty = Duty::d125;
  loud.envelope.attack = 1e9;
  Channel silent = Channel::defaultFor(ChannelKind::noise);
  silent.volume = -3;
  Channel drawn = Channel::defaultFor(ChannelKind::wave);
  drawn.waveTable = WaveLevels{};
  (*drawn.waveTable)[5] = 99;
  const struct {
    const char* name;
    Channel channel;
    float level;
    bool wave;
  } cases[] = {{"loud", loud, 1, false}, {"silent", silent, 0, false}, {"drawn", drawn, 11.0f / 15.0f, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const VoiceSound sound = VoiceSound::of(c.channel);
    EXPECT_EQ(sound.kind, c.channel.kind);
    EXPECT_EQ(sound.level, c.level);
    EXPECT_EQ(sound.duty, dutyFraction(c.channel.duty));
    EXPECT_EQ(sound.envelope, ToneEnvelope::of(c.channel.envelope.clamped()));
    // The wave kind alone hands out a table; for the pulse and noise cases wave() must be empty.
    EXPECT_EQ(sound.wave().empty(), !c.wave);
  }
  const VoiceSound wave = VoiceSound::of(drawn);
  EXPECT_EQ(wave.table, waveTable(*drawn.waveTable)) << "the drawn wave, not the preset";
  EXPECT_EQ(wave.table[5], 1.0f) << "a level past the top plays as the top";
  EXPECT_EQ(VoiceSound::of(loud).envelope.attack, 2.0f);
}

}  // namespace
}  // namespace varkoon
