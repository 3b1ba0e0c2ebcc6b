/*
 * Renders notes and songs to samples and reads pitch and level back from them, to hold slides,
 * vibrato, arpeggios and envelopes to their formulas. The pitch tests send a project through
 * ChipCore, count zero crossings inside one control step and turn the frequency into semitones.
 * The envelope test drives a Voice directly, held and then released, and keeps the magnitudes. Two
 * tests compare whole renders sample for sample, and the last one plays its note through Audition.
 */
#include "audio/PitchModulation.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Songs.hpp"
#include "ToneAnalysis.hpp"
#include "audio/Audition.hpp"
#include "audio/ChipCore.hpp"
#include "audio/Voice.hpp"
#include "TestSounds.hpp"

namespace varkoon {
namespace {

using testkit::compiled;
using testkit::note;
using testkit::zeroCrossingRate;

// A high rate gives the zero crossings a fine grid, so one control step is
// enough to read a frequency to well within 0.5 %.
constexpr double rate = 192000;
// Pitch is taken as steady for this many frames, so a measuring window must not be longer.
constexpr double step = rate / PitchModulation::controlRate;  // frames

// Pulls the song in calls of `block` frames, the last one shorter when the length is not a
// multiple. The block size is a parameter so that one song can be rendered with different call
// boundaries.
std::vector<float> rendered(const Project& project, double seconds, int block = 4096) {
  ChipCore core(compiled(project), rate);
  std::vector<float> out(static_cast<size_t>(seconds * rate));
  for (size_t done = 0; done < out.size();) {
    const int n = static_cast<int>(std::min<size_t>(static_cast<size_t>(block), out.size() - done));
    core.render(out.data() + done, n);
    done += static_cast<size_t>(n);
  }
  return out;
}

// One note on the first pulse channel, at tempo 120 (8 ticks a second).
Project oneNote(Note n, ChannelKind kind = ChannelKind::pulse1) {
  // Four bars are 64 ticks, 8 s at this tempo, and the song does not loop, so the note sounds once
  // in these shorter renders.
  Project p = testkit::emptySong(4, false);
  for (auto& channel : p.channels) channel.duty = Duty::d50;  // even crossings
  // The kind's value doubles as the index of its channel.
  p.channels[static_cast<size_t>(kind)].notesToEdit(0).push_back(n);
  return p;
}

// The frequency heard during the control step that starts at `seconds`.
double frequencyAt(const std::vector<float>& s, double seconds) {
  const auto from = static_cast<size_t>(std::ceil(seconds * rate));
  // Two frames are left out at either end, so a crossing from the neighbouring control step, which
  // may have another pitch, is not counted.
  return zeroCrossingRate(s, from + 2, static_cast<size_t>(step) - 4, rate);
}

// The inverse of the equal temperament formula, with fractions kept: 440 Hz gives 69 and 880 Hz
// gives 81.
double semitonesOf(double frequency) { return 69 + 12 * std::log2(frequency / 440); }

TEST(PitchModulation, ASlideFollowsTheFormulaLinearlyInSemitones) {
  struct Case {
    ChannelKind kind;
    int64_t pitch, target, ticks;
  };
  const Case cases[] = {
      {ChannelKind::pulse1, 60, 72, 16},
      {ChannelKind::pulse2, 84, 65, 8},
      {ChannelKind::wave, 70, 71, 24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pitch);
    Note n = note(c.pitch, 0, c.ticks);
    n.slide = c.target;
    const double length = static_cast<double>(c.ticks) / 8;
    const auto out = rendered(oneNote(n, c.kind), length + 0.1);
    // Start, middle and end of the slide. For 84 to 65 over 8 ticks, which is 1 s, the middle is
    // 84 - 19 * 0.5 = 74.5.
    for (const double at : {0.0, 0.5, 1.0}) {
      SCOPED_TRACE(at);
      // The end is read two control steps early, so that the whole window still lies within the
      // note.
      const double t = at * length - (at == 1.0 ? 2 / PitchModulation::controlRate : 0);
      const double pitch = static_cast<double>(c.pitch) + static_cast<double>(c.target - c.pitch) * t / length;
      const double expected = 440 * std::exp2((pitch - 69) / 12);
      EXPECT_NEAR(frequencyAt(out, t), expected, expected * 0.005);
    }
    // After the note's end the pitch stays on the target through the release.
    const double target = testkit::equalTemperament(static_cast<int>(c.target));
    EXPECT_NEAR(frequencyAt(out, length + 0.005), target, target * 0.005);
  }
}

// Reads the pitch once per control step and judges the resulting curve by its extremes, its start
// and its number of cycles. The depth is in semitones to either side of the note.
TEST(PitchModulation, VibratoIsASixHertzSineOfItsDepth) {
  const std::pair<int64_t, double> cases[] = {{1, 0.25}, {2, 0.5}, {3, 1.0}};
  for (const auto& [vibrato, depth] : cases) {
    SCOPED_TRACE(vibrato);
    // Sixteen ticks last 2 s, so the 1.9 s render ends before the release begins.
    Note n = note(81, 0, 16);
    n.vibrato = vibrato;
    const auto out = rendered(oneNote(n), 1.9);
    std::vector<double> pitches;
    for (double t = 0; t < 1.5; t += 1 / PitchModulation::controlRate) pitches.push_back(semitonesOf(frequencyAt(out, t)));
    EXPECT_NEAR(*std::max_element(pitches.begin(), pitches.end()), 81 + depth, 0.04);
    EXPECT_NEAR(*std::min_element(pitches.begin(), pitches.end()), 81 - depth, 0.04);
    // It starts on the pitch and rises: a sine from the note's start.
    EXPECT_NEAR(pitches[0], 81, 0.04);
    EXPECT_GT(pitches[5], 81 + depth / 2);
    // Upward crossings of the pitch: one a cycle.
    int rises = 0;
    // The strict test on one side and the inclusive one on the other let a reading of exactly 81
    // count as one rise, not two.
    for (size_t i = 1; i < pitches.size(); ++i) rises += pitches[i - 1] < 81 && pitches[i] >= 81;
    EXPECT_EQ(rises, 9);  // 1.5 s at 6 Hz
  }
}

// Each arpeggio step is read near both of its ends, which pins down when the pitch changes as well
// as its value. In the cases with a second offset of 0 the cycle has two pitches, not a third step
// back on the base note.
TEST(PitchModulation, AnArpeggioStepsThroughItsPitchesSixtyTimesASecond) {
  struct Case {
    std::array<int64_t, 2> arp;
    std::vector<int> cycle;
  };
  const Case cases[] = {
      {{4, 7}, {72, 76, 79}},
      {{3, 7}, {72, 75, 79}},
      {{12, 0}, {72, 84}},
      {{7, 0}, {72, 79}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cycle.size());
    Note n = note(72, 0, 8);
    n.arp = c.arp;
    const auto out = rendered(oneNote(n), 0.5);
    for (int i = 0; i < 12; ++i) {
      const double frequency = frequencyAt(out, i / 60.0 + 1 / PitchModulation::controlRate);
      // With the offsets 4 and 7, step 4 is entry 4 % 3 = 1 of the cycle, pitch 76.
      const int expected = c.cycle[static_cast<size_t>(i) % c.cycle.size()];
      EXPECT_NEAR(semitonesOf(frequency), expected, 0.05) << "step " << i;
      // The last control step of an arpeggio step still has its pitch.
      EXPECT_NEAR(semitonesOf(frequencyAt(out, (i + 1) / 60.0 - 1 / PitchModulation::controlRate)), expected, 0.05);
    }
  }
}

TEST(PitchModulation, EffectsCombine) {
  Note n = note(60, 0, 16);
  n.slide = 72;
  n.arp = {12, 0};
  const auto out = rendered(oneNote(n), 2);
  // Half way through, the slide is at 66 and the arpeggio adds its octave.
  const double mid = 1.0;
  // At 1 s sixty arpeggio steps have passed, an even number, so the two-pitch cycle is back on its
  // base.
  EXPECT_NEAR(semitonesOf(frequencyAt(out, mid)), 66, 0.06);
  // The slide climbs 12 semitones in 2 s, so one arpeggio step later it has moved on by 6 / 60 and
  // the octave is added to 66.1.
  EXPECT_NEAR(semitonesOf(frequencyAt(out, mid + 1 / 60.0)), 78 + 6 / 60.0, 0.06);
}

// A sink for the voice that stores each sample's absolute value. A pulse swings evenly around
// zero, so what remains is the envelope. The caller owns the buffer and must keep it alive.
struct Magnitudes {
  float* into;
  void operator()(int f, float s) const { into[f] = std::abs(s); }
};

// The amplitude of the raw voice, sample by sample.
std::vector<float> levels(const ToneEnvelope& envelope, double heldSeconds, double seconds) {
  // Velocity 1 leaves the envelope as the only thing that scales the level. `seconds` must not be
  // less than `heldSeconds`, or the second run would get a negative frame count.
  Voice v;
  v.noteOn(RenderEvent{0, 8, 72, 1.0f}, soundOf(ChannelKind::pulse1, envelope), static_cast<float>(rate));
  std::vector<float> out(static_cast<size_t>(seconds * rate));
  Magnitudes sink{out.data()};
  const int held = static_cast<int>(heldSeconds * rate);
  v.runModulated(held, ChannelKind::pulse1, 0.5f, {}, static_cast<float>(rate), sink);
  v.release();
  // Frame numbers start again at 0 in the second run, so its sink begins where the held part
  // ended.
  Magnitudes after{out.data() + held};
  v.runModulated(static_cast<int>(out.size()) - held, ChannelKind::pulse1, 0.5f, {}, static_cast<float>(rate), after);
  return out;
}

// The result counts from the start of the buffer, not from `from`. If the level is never reached
// it is -1, far from the times expected here.
double firstTimeAt(const std::vector<float>& s, size_t from, auto reached) {
  for (size_t i = from; i < s.size(); ++i)
    if (reached(s[i])) return static_cast<double>(i) / rate;
  return -1;
}

TEST(PitchModulation, TheEnvelopeIsTimedOnTheOutput) {
  const double tolerance = 1 / PitchModulation::controlRate;
  const ToneEnvelope cases[] = {{0.1f, 0.4f, 0.5f, 0.3f}, {0.002f, 0.18f, 0, 0.05f}, {0.6f, 0.4f, 0.85f, 1.2f},
                                {0.01f, 0.01f, 1, 0.06f}};
  for (const auto& e : cases) {
    SCOPED_TRACE(e.attack);
    // The extra 0.2 s leaves a stretch of steady sustain to read before the key is let go.
    const double held = e.attack + e.decay + 0.2;
    const auto out = levels(e, held, held + e.release + 0.2);
    const double attacked = firstTimeAt(out, 0, [](float l) { return l >= 1; });
    EXPECT_NEAR(attacked, e.attack, tolerance);
    // The search for the sustain level starts here because the attack also passes through the
    // levels below it.
    const auto peak = static_cast<size_t>(attacked * rate);
    // Decay and release move at the rate that crosses the whole range in their time.
    const double sustained = e.attack + e.decay * (1 - e.sustain);
    // At full sustain the decay has no distance to cover, so there is no moment to time.
    if (e.sustain < 1) {
      EXPECT_NEAR(firstTimeAt(out, peak, [&](float l) { return l <= e.sustain + 1e-6f; }), sustained, tolerance);
    }
    EXPECT_NEAR(out[static_cast<size_t>((held - 0.01) * rate)], e.sustain, 1e-4);
    const auto releaseFrom = static_cast<size_t>(held * rate);
    // A release starts from the sustain level. The first case is let go at 0.7 s and is silent
    // after 0.3 * 0.5 = 0.15 s, at 0.85 s. With a sustain of 0 it is silent already.
    const double silent = e.sustain > 0 ? firstTimeAt(out, releaseFrom, [](float l) { return l == 0; }) : held;
    EXPECT_NEAR(silent, held + e.release * e.sustain, tolerance);
  }
}

TEST(PitchModulation, BlocksOfAnySizeGiveTheSameSamples) {
  const Project song = testkit::expressiveSong(2, 137);
  // This block is larger than the 576000 frames of the render, so the reference comes from a
  // single call.
  const auto whole = rendered(song, 3, 1 << 20);
  for (const int block : {1, 7, 64, 183, 512, 4096}) {
    SCOPED_TRACE(block);
    // The comparison is exact, so even a rounding difference at a block boundary fails.
    EXPECT_EQ(rendered(song, 3, block), whole);
  }
}

TEST(PitchModulation, ADrawnWaveOfAPresetsLevelsIsThatPreset) {
  for (const auto preset : wave_preset::allCases) {
    SCOPED_TRACE(wave_preset::rawValue(preset));
    Project song = testkit::denseSong(1);
    song.channels[2].wave = preset;
    Project drawn = song;
    // A different preset is set underneath, so for the other shapes a match can only come from the
    // table.
    drawn.channels[2].wave = WavePreset::triangle;
    drawn.channels[2].waveTable = presetLevels(preset);
    EXPECT_EQ(rendered(drawn, 1), rendered(song, 1));
    // Flipping the lowest bit moves one level by one and keeps it within 0 to 15. The render must
    // change, which shows that the table is really read.
    drawn.channels[2].waveTable->front() ^= 1;
    EXPECT_NE(rendered(drawn, 1), rendered(song, 1));
  }
}

TEST(PitchModulation, AnAuditionPlaysTheNotesEffectsWhileHeld) {
  Audition audition(rate);
  Channel pulse = Channel::defaultFor(ChannelKind::pulse1);
  pulse.volume = 15;
  // The event is given no length: the key stays down for the whole 0.1 s, enough for the five
  // arpeggio steps read below.
  audition.press({VoiceSound::of(pulse), RenderEvent{.pitch = 72, .velocity = 1.0f, .arp = {7, 0}}});
  std::vector<float> out(static_cast<size_t>(rate / 10));
  audition.mixInto(out.data(), static_cast<int>(out.size()));
  for (int i = 0; i < 5; ++i)
    EXPECT_NEAR(semitonesOf(frequencyAt(out, i / 60.0 + 1 / PitchModulation::controlRate)), i % 2 ? 79 : 72, 0.05);
}

}  // namespace
}  // namespace varkoon
