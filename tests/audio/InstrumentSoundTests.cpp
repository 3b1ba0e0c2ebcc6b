#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "Songs.hpp"
#include "audio/ChipCore.hpp"
#include "audio/Voice.hpp"

namespace varkoon {
namespace {

using testkit::note;

constexpr double rate = 44100;

std::vector<float> rendered(const Project& project, int frames, int block) {
  ChipCore core(std::make_shared<const CompiledSong>(project), rate);
  std::vector<float> out(static_cast<size_t>(frames));
  for (int done = 0; done < frames; done += block) core.render(out.data() + done, std::min(block, frames - done));
  return out;
}

// The channel's own sound is replaced by `instrument`'s.
Channel withOwnSound(Channel channel, const Instrument& instrument) {
  channel.duty = instrument.duty;
  channel.wave = instrument.wave;
  channel.waveTable = instrument.waveTable;
  channel.envelope = instrument.envelope;
  channel.instruments.clear();
  return channel;
}

struct Alternating {
  const char* name;
  size_t channel;
  Instrument further;
};

// Notes alternate between the channel's own sound and a further instrument,
// each falling quiet before the next, so that the song is the sum of the
// two: each instrument's notes alone on a channel whose own sound it is.
// The high-pass filter is linear, so the sums agree to float rounding; a
// sound that changes a frame late, or takes the wrong instrument, does not.
TEST(InstrumentSound, NotesAlternatingTwoInstrumentsSoundAsOnChannelsOfTheirOwn) {
  const Alternating cases[] = {
      {"pulse", 0, Instrument{.duty = Duty::d125, .envelope = {0.002, 0.1, 0.4, 0.01}}},
      {"wave", 2, Instrument{.waveTable = presetLevels(WavePreset::hollow), .envelope = {0.05, 0.05, 1, 0.01}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Project both = testkit::emptySong(1, false);
    Channel& channel = both.channels[c.channel];
    channel.instruments = {c.further};
    Project own = both, further = both;
    own.channels[c.channel].instruments.clear();
    further.channels[c.channel] = withOwnSound(channel, c.further);
    for (int64_t i = 0; i < 8; ++i) {
      Note n = note(60 + i, i * 2, 1);
      n.instrument = i % 2;
      channel.notesToEdit(0).push_back(n);
      n.instrument = 0;
      (i % 2 ? further : own).channels[c.channel].notesToEdit(0).push_back(n);
    }
    const int frames = static_cast<int>(rate * 2.2);
    const auto a = rendered(both, frames, 512), b = rendered(own, frames, 512), f = rendered(further, frames, 512);
    float worst = 0, loudest = 0;
    for (size_t i = 0; i < a.size(); ++i) {
      worst = std::max(worst, std::abs(a[i] - (b[i] + f[i])));
      loudest = std::max(loudest, std::abs(f[i]));
    }
    EXPECT_GT(loudest, 0.01f);
    EXPECT_LT(worst, 1e-5f);
  }
}

// A fifth row beyond the default four, and a length that stops a drum short
// of its decay, on the frame, however the frames are split into blocks.
TEST(InstrumentSound, DrumsOfTheSetSoundAndStopAfterTheirLength) {
  Project song = testkit::emptySong(1, false);
  std::vector<DrumSound> drums = DrumSound::defaultSet();
  drums.push_back({.name = "SHORT", .clock = 9000, .clockEnd = 9000, .decay = 1, .length = 0.01});
  song.channels[3].drums = drums;
  song.channels[3].notesToEdit(0) = {note(4, 0, 1)};
  const int frames = 4000;
  const auto whole = rendered(song, frames, frames);
  EXPECT_EQ(rendered(song, frames, 37), whole);
  const auto cut = static_cast<size_t>(std::llround(0.01 * rate));
  // The drum sounds until its length, then only the filter's tail is left.
  const auto peak = [&](size_t from, size_t to) {
    float m = 0;
    for (size_t i = from; i < to; ++i) m = std::max(m, std::abs(whole[i]));
    return m;
  };
  EXPECT_GT(peak(cut - 40, cut), 0.05f);
  std::vector<float> tail(whole.begin() + static_cast<long>(cut) + 1, whole.end());
  for (size_t i = 1; i < tail.size(); ++i) ASSERT_LE(std::abs(tail[i]), std::abs(tail[i - 1]) + 1e-7f) << i;
}

TEST(InstrumentSound, TheOneVoiceSetupGivesAnInstrumentTheSoundOfAChannelOfItsOwn) {
  Channel wave = Channel::defaultFor(ChannelKind::wave);
  const Instrument bell{.name = "BELL", .waveTable = presetLevels(WavePreset::soft), .envelope = {0.3, 1, 0.5, 2}};
  wave.instruments = {bell};
  const VoiceSound chosen = VoiceSound::of(wave, 1), own = VoiceSound::of(withOwnSound(wave, bell));
  EXPECT_EQ(chosen.table, own.table);
  EXPECT_EQ(chosen.envelope, own.envelope);
  EXPECT_EQ(chosen.level, own.level);
  EXPECT_EQ(VoiceSound::of(wave, 5).table, VoiceSound::of(wave).table) << "an index naming none is the own sound";
  Channel noise = Channel::defaultFor(ChannelKind::noise);
  noise.drums.resize(DrumSound::maxRows + 5);  // as only code builds it
  EXPECT_EQ(VoiceSound::of(noise).drumCount, DrumSound::maxRows);
}

}  // namespace
}  // namespace varkoon
