/*
 * Checks a single note that is mixed on top of existing output. A script maps frames to presses
 * and releases; one helper plays it through the real Audition in blocks cut at the requests, and
 * another works the same script out frame by frame with a bare Voice. Comparing the two for exact
 * equality holds the block-wise code to the same arithmetic. The remaining tests measure pitch,
 * pulse width, level, fade length and the silence count from the rendered samples.
 */
#include "audio/Audition.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

#include "ToneAnalysis.hpp"
#include "audio/ChipCore.hpp"
#include "TestSounds.hpp"

namespace varkoon {
namespace {

using testkit::endOfSound;
using testkit::equalTemperament;
using testkit::firstSound;
using testkit::zeroCrossingRate;

constexpr double rate = 44100;

Channel channel(ChannelKind kind, int64_t volume = 15, Duty duty = Duty::d50, WavePreset wave = WavePreset::triangle) {
  Channel c = Channel::defaultFor(kind);
  c.volume = volume;
  c.duty = duty;
  c.wave = wave;
  return c;
}

// A press of a pitch on a channel, or (none) a release.
struct Press {
  Channel channel;
  int64_t pitch = 0;
};
using Request = std::optional<Press>;

Request press(const Channel& c, int64_t pitch) { return Press{c, pitch}; }
const Request release = std::nullopt;

void request(Audition& audition, const Request& r) {
  if (r)
    audition.press({VoiceSound::of(r->channel), RenderEvent{.pitch = r->pitch, .velocity = 1.0f}});
  else
    audition.release();
}

// Requests by the frame before which they are made.
using Script = std::multimap<int, Request>;

// Renders `frames` frames on top of `under` in blocks of `block`, cut where
// the script makes a request, as a device pulling blocks would.
std::vector<float> perform(const Script& script, std::vector<float> under, int block) {
  Audition audition(rate);
  const int frames = static_cast<int>(under.size());
  auto next = script.begin();
  for (int done = 0; done < frames;) {
    // Equal keys in a multimap keep their insertion order, so {0, press} and {0, release} arrive
    // as a press and then a release, both before frame 0 is rendered.
    for (; next != script.end() && next->first <= done; ++next) request(audition, next->second);
    // The next request is now strictly ahead of done, so n is at least 1 and the loop moves on.
    // With blocks of 512 and a request at 700, the first two blocks are 512 and 188 frames.
    const int until = next == script.end() ? frames : std::min(frames, next->first);
    const int n = std::min(block, until - done);
    audition.mixInto(under.data() + done, n);
    done += n;
  }
  return under;
}

std::vector<float> perform(const Script& script, int frames) {
  return perform(script, std::vector<float>(static_cast<size_t>(frames), 0.0f), 4096);
}

// The audition frame by frame, as it reads: requests act on the frame they
// precede, a release waits for the shortest sound, a press held for the
// limit releases, and the voice adds at its channel's level with the master
// gain, limited to -1 to 1.
std::vector<float> reference(const Script& script, std::vector<float> under) {
  Voice voice;
  ChannelKind kind = ChannelKind::pulse1;
  float duty = 0, level = 0;
  std::array<float, waveTableSize> table{};
  // held lasts from a press until the voice is told to release; letGo marks a release that was
  // asked for but may still have to wait for the shortest sound.
  bool held = false, letGo = false;
  int64_t sincePress = 0;
  const auto limit = std::llround(Audition::holdLimit * rate);
  const auto shortest = std::llround(Audition::shortestSound * rate);
  for (size_t f = 0; f < under.size(); ++f) {
    const auto [from, to] = script.equal_range(static_cast<int>(f));
    for (auto it = from; it != to; ++it) {
      if (!it->second) {
        // A release with nothing held leaves letGo false and so has no effect.
        letGo = held;
        continue;
      }
      const Channel& c = it->second->channel;
      kind = c.kind;
      duty = dutyFraction(c.duty);
      table = waveTable(c.wave);
      level = static_cast<float>(c.volume) / 15.0f * ChipCore::masterGain;
      voice.noteOn(RenderEvent{0, 0, it->second->pitch, 1.0f}, soundOf(kind, ToneEnvelope::defaultFor(kind)),
                   static_cast<float>(rate));
      held = true;
      letGo = false;
      // A press during another restarts the count, so the shortest sound and the limit both run
      // from the latest press.
      sincePress = 0;
    }
    // Skipped before the clamp, so samples under an idle voice stay exactly as they were.
    if (voice.idle()) continue;
    // Tested before the sample is taken: with press and release both at frame 0, the fade starts
    // on the frame whose number is shortest. A release asked for later than that acts on its own
    // frame. Clearing held keeps the voice from being released again on the frames that follow.
    if (held && sincePress >= (letGo ? shortest : limit)) {
      voice.release();
      held = false;
    }
    const std::span<const float> t = kind == ChannelKind::wave ? std::span<const float>(table) : std::span<const float>();
    const float s = voice.sample(kind, duty, t, static_cast<float>(rate));
    ++sincePress;
    under[f] = std::clamp(under[f] + s * level, -1.0f, 1.0f);
  }
  return under;
}

// A loud song to play over: it clips where the audition pushes it further.
std::vector<float> songLike(int frames) {
  // The peak of 0.97 leaves 0.03 of headroom and a cycle takes about 2094 frames, so the voice
  // meets stretches that clip and stretches that do not.
  std::vector<float> s(static_cast<size_t>(frames));
  for (size_t i = 0; i < s.size(); ++i) s[i] = 0.97f * std::sin(static_cast<float>(i) * 0.003f);
  return s;
}

TEST(Audition, EqualsTheFrameByFrameReferenceAtEveryBlockSize) {
  const Channel pulse = channel(ChannelKind::pulse1, 15);
  const Channel thin = channel(ChannelKind::pulse2, 7, Duty::d125);
  const Channel hollow = channel(ChannelKind::wave, 11, Duty::d50, WavePreset::hollow);
  const Channel noise = channel(ChannelKind::noise, 13);
  const struct {
    const char* name;
    Script script;
    int frames;
  } cases[] = {
      {"press and let go", {{700, press(pulse, 69)}, {9000, release}}, 12000},
      {"pitch changes while held", {{0, press(thin, 84)}, {1500, press(thin, 60)}, {1501, press(thin, 61)}, {6000, release}}, 9000},
      {"held past the limit", {{10, press(hollow, 45)}}, 92000},
      {"let go in the block it starts", {{0, press(pulse, 72)}, {0, release}}, 3000},
      {"drums play out whatever the release", {{0, press(noise, 0)}, {90, release}, {7000, press(noise, 2)}, {9000, press(noise, 1)}}, 20000},
      {"a new press while releasing", {{0, press(pulse, 50)}, {2000, release}, {2300, press(hollow, 70)}, {5000, release}}, 8000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto expected = reference(c.script, songLike(c.frames));
    // Blocks of 1 put a boundary at every frame, while 4096 lets the shortest sound run out in the
    // middle of a block.
    for (const int block : {1, 64, 511, 512, 4096}) {
      SCOPED_TRACE(block);
      EXPECT_EQ(perform(c.script, songLike(c.frames), block), expected);
    }
  }
}

TEST(Audition, SoundsThePitchWithTheChannelsTimbre) {
  const struct {
    Channel channel;
    int pitch;
    double positiveShare;  // of the samples, for a pulse; -1 for a wave
  } cases[] = {
      {channel(ChannelKind::pulse1), 69, 0.5},
      {channel(ChannelKind::pulse2, 9, Duty::d125), 81, 0.125},
      {channel(ChannelKind::pulse1, 15, Duty::d75), 40, 0.75},
      {channel(ChannelKind::wave, 15, Duty::d50, WavePreset::triangle), 57, -1},
      {channel(ChannelKind::wave, 4, Duty::d50, WavePreset::hollow), 93, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << channel_kind::rawValue(c.channel.kind) << " " << c.pitch);
    const auto out = perform({{0, press(c.channel, c.pitch)}}, 8000);
    const double expected = equalTemperament(c.pitch);
    EXPECT_NEAR(zeroCrossingRate(out, 2048, 2048, rate), expected, 0.02 * expected);
    // A wave has no duty to count, and the level check below is skipped for it as well.
    if (c.positiveShare < 0) continue;
    const auto positive = std::count_if(out.begin() + 2048, out.begin() + 4096, [](float s) { return s > 0; });
    // A duty of 0.125 should leave about 256 of the 2048 samples above zero. The tolerance is
    // about 20 samples, as the window need not hold whole cycles.
    EXPECT_NEAR(static_cast<double>(positive) / 2048, c.positiveShare, 0.01);
    // The channel's volume, at an envelope level between sustain and full.
    const double loudest =
        *std::max_element(out.begin() + 2048, out.end()) / (c.channel.volume / 15.0 * ChipCore::masterGain);
    EXPECT_GE(loudest, 0.72);
    EXPECT_LE(loudest, 1.0);
  }
}

TEST(Audition, ReleaseFadesWithinTheChannelsReleaseTime) {
  // 0.03 s is 1323 frames, so the sound must end after frame 5661 and no later than 6323. The
  // lower bound rules out a plain cut at the release.
  const int releaseFrames = static_cast<int>(std::ceil(0.03 * rate));
  for (const auto kind : {ChannelKind::pulse1, ChannelKind::wave}) {
    SCOPED_TRACE(channel_kind::rawValue(kind));
    const Channel c = channel(kind);
    const int letGo = 5000;
    const auto out = perform({{0, press(c, 64)}, {letGo, release}}, 20000);
    EXPECT_EQ(firstSound(out), 0u) << "the first sample already sounds";
    EXPECT_GT(endOfSound(out), static_cast<size_t>(letGo + releaseFrames / 2));
    EXPECT_LE(endOfSound(out), static_cast<size_t>(letGo + releaseFrames));
  }
  // A click shorter than a block still gives a blip.
  const auto blip = perform({{0, press(channel(ChannelKind::pulse1), 64)}, {0, release}}, 8000);
  EXPECT_GE(endOfSound(blip), static_cast<size_t>(Audition::shortestSound * rate));
  EXPECT_LE(endOfSound(blip), static_cast<size_t>(Audition::shortestSound * rate) + releaseFrames);
}

TEST(Audition, AHeldPressReleasesItselfAfterTheLimit) {
  const auto limit = static_cast<size_t>(Audition::holdLimit * rate);
  const auto releaseFrames = static_cast<size_t>(std::ceil(0.03 * rate));
  const Channel c = channel(ChannelKind::pulse1);
  // The extra three release times leave room for the fade and for silence after it, so the end of
  // the sound lies inside the buffer.
  const auto held = perform({{0, press(c, 69)}}, static_cast<int>(limit + 3 * releaseFrames));
  EXPECT_NE(firstSound(held, limit - 200), held.size()) << "still sounding just before the limit";
  EXPECT_GT(endOfSound(held), limit);
  EXPECT_LE(endOfSound(held), limit + releaseFrames);

  // Each new pitch of a drag starts the limit again.
  const auto dragged = perform({{0, press(c, 69)}, {static_cast<int>(limit / 2), press(c, 70)}},
                               static_cast<int>(limit + limit / 2 + 3 * releaseFrames));
  // The second press comes at half the limit, so the automatic release is due at one and a half
  // limits.
  EXPECT_GT(endOfSound(dragged), limit + limit / 2);
  EXPECT_LE(endOfSound(dragged), limit + limit / 2 + releaseFrames);
}

TEST(Audition, LeavesTheOutputAloneWhileQuietAndCountsTheSilence) {
  Audition audition(rate);
  std::vector<float> block = songLike(512);
  block[3] = 1.5f;  // even a value out of range is not touched
  const auto before = block;
  audition.mixInto(block.data(), 512);
  EXPECT_EQ(block, before);
  // Only 512 frames, about 0.012 s, have been mixed, so a full second of silence has to come from
  // the initial state.
  EXPECT_GE(audition.silentSeconds(), 1.0) << "quiet since the start";

  request(audition, press(channel(ChannelKind::pulse1), 69));
  EXPECT_EQ(audition.silentSeconds(), 0) << "a request counts as sound before any block takes it";
  audition.release();
  std::vector<float> out(512);
  double previous = 0;
  // One block lasts about 0.0116 s; the tolerance of 0.012 in the final check lets the count be
  // off by about one block.
  for (int i = 0; i < 100; ++i) {
    audition.mixInto(out.data(), 512);
    EXPECT_GE(audition.silentSeconds(), previous);
    previous = audition.silentSeconds();
  }
  // 100 blocks are 1.16 s, the blip and its release take 0.05 s of them.
  EXPECT_NEAR(audition.silentSeconds(), 100 * 512 / rate - 0.05, 0.012);
}

}  // namespace
}  // namespace varkoon
