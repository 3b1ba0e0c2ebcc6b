/*
 * Steps envelopes one sample at a time and checks how long each stage lasts, where the level
 * settles and what a release does. Most start from a Voice given a note, so the default sounds'
 * timings are covered too; others are set up by hand to reach a single transition.
 */
#include "audio/Envelope.hpp"

#include <gtest/gtest.h>

#include "audio/Voice.hpp"
#include "TestSounds.hpp"

namespace varkoon {
namespace {

using Stage = Envelope::Stage;

constexpr float rate = 44100;

Envelope startedFor(ChannelKind kind, int64_t pitch) {
  Voice voice;
  voice.noteOn(RenderEvent{0, 4, pitch, 1.0f}, soundOf(kind, ToneEnvelope::defaultFor(kind)), rate);
  return voice.envelope;
}

// Samples spent in `stage` before the envelope leaves it.
int samplesIn(Envelope& envelope, Stage stage) {
  // The step that leaves the stage is counted too. The cap ends the loop for a stage that holds,
  // such as sustain.
  int samples = 0;
  while (envelope.stage == stage && samples < 1'000'000) {
    envelope.advance();
    ++samples;
  }
  return samples;
}

TEST(Envelope, FreshEnvelope) {
  const Envelope e;
  EXPECT_EQ(e.stage, Stage::idle);
  EXPECT_EQ(e.level, 0.0f);
  EXPECT_EQ(e.attackStep, 1.0f);
  EXPECT_EQ(e.decayStep, 0.0f);
  EXPECT_EQ(e.releaseStep, 1.0f);
  EXPECT_EQ(e.sustainLevel, 1.0f);
  EXPECT_FALSE(e.percussive);
}

TEST(Envelope, StepCrossesTheWholeRangeInTheGivenTime) {
  // 0.004 s at 44100 Hz is 176.4 samples. Times shorter than a sample, like 0.001 s at 100 Hz,
  // give a step of 1.
  EXPECT_FLOAT_EQ(envelopeStep(0.004f, rate), 1.0f / 176.4f);
  EXPECT_EQ(envelopeStep(0.0f, rate), 1.0f) << "at least one sample";
  EXPECT_EQ(envelopeStep(0.001f, 100.0f), 1.0f);
}

TEST(Envelope, StageTimingsByKind) {
  const struct {
    const char* name;
    ChannelKind kind;
    int64_t pitch;
    int attack, decay;  // samples
    Stage afterDecay;
    float settled;
  } cases[] = {
      {"pulse", ChannelKind::pulse1, 69, 177, 3087, Stage::sustain, 0.72f},
      {"wave", ChannelKind::wave, 69, 177, 3087, Stage::sustain, 0.8f},
      {"kick", ChannelKind::noise, 0, 45, 5733, Stage::idle, 0.0f},
      {"hat", ChannelKind::noise, 2, 45, 1985, Stage::idle, 0.0f},
  };
  // Counts are seconds times rate, rounded up to whole steps: 176.4 takes 177. One sample either
  // way allows for float rounding in the summed steps.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Envelope e = startedFor(c.kind, c.pitch);
    EXPECT_EQ(e.stage, Stage::attack);
    EXPECT_NEAR(samplesIn(e, Stage::attack), c.attack, 1);
    EXPECT_EQ(e.level, 1.0f);
    EXPECT_EQ(e.stage, Stage::decay);
    EXPECT_NEAR(samplesIn(e, Stage::decay), c.decay, 1);
    EXPECT_EQ(e.stage, c.afterDecay);
    EXPECT_EQ(e.level, c.settled);
  }
}

TEST(Envelope, ReleaseFallsFromTheCurrentLevel) {
  Envelope e = startedFor(ChannelKind::pulse1, 69);
  for (int i = 0; i < 100; ++i) e.advance();  // still attacking
  const float from = e.level;
  e.release();
  EXPECT_EQ(e.stage, Stage::release);
  // The release step is sized for the full range, so a lower level takes less time: 100 / 176.4 is
  // about 0.57, gone after some 750 of 1323 samples.
  EXPECT_NEAR(samplesIn(e, Stage::release), from * 1323, 1);
  EXPECT_EQ(e.stage, Stage::idle);
  EXPECT_EQ(e.level, 0.0f);
}

TEST(Envelope, PercussiveAndIdleEnvelopesIgnoreTheRelease) {
  Envelope drum = startedFor(ChannelKind::noise, 1);
  drum.release();
  EXPECT_EQ(drum.stage, Stage::attack);
  Envelope idle;
  idle.release();
  EXPECT_EQ(idle.stage, Stage::idle);
}

TEST(Envelope, AnAttackToFullWithoutDecayGoesStraightToSustain) {
  // Sustain is 1 by default, so two steps of 0.5 reach it with nothing left to decay.
  Envelope e;
  e.stage = Stage::attack;
  e.attackStep = 0.5f;
  e.advance();
  e.advance();
  EXPECT_EQ(e.stage, Stage::sustain);
  EXPECT_EQ(e.level, 1.0f);
}

}  // namespace
}  // namespace varkoon
