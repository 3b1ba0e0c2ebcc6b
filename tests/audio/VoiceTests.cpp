/*
 * Steps single voices one sample at a time and compares both the output and the voice's own state
 * with values worked out by hand. Most tests begin with a note-on, which sets pitch or drum
 * settings from the event and the sound, and then call sample(), which advances envelope, phase
 * and noise register together. Where one of these must be studied alone, the test overwrites the
 * voice's fields after the note-on, or sets up a fresh voice without one.
 */
#include "audio/Voice.hpp"
#include "TestSounds.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>

namespace varkoon {
namespace {

constexpr float rate = 44100;

// Starts the note on a fresh voice with the default envelope of its kind; the 8 becomes the
// voice's end tick.
Voice playing(ChannelKind kind, int64_t pitch, float velocity = 1.0f) {
  Voice voice;
  voice.noteOn(RenderEvent{0, 8, pitch, velocity}, soundOf(kind, ToneEnvelope::defaultFor(kind)), rate);
  return voice;
}

// The length of the loop the register settles into.
int periodOf(bool shortMode) {
  uint16_t seed = 0x7FFF;
  // The starting value need not lie on the loop itself, in short mode above all. Shifting 1000
  // times first gives a seed that comes round again; otherwise the count below might not find it.
  for (int i = 0; i < 1000; ++i) seed = shiftedLfsr(seed, shortMode);
  uint16_t lfsr = shiftedLfsr(seed, shortMode);
  int period = 1;
  // The cap lies well above the longest expected period, 32767, so a broken register fails the
  // test instead of hanging it.
  while (lfsr != seed && period < 100000) {
    lfsr = shiftedLfsr(lfsr, shortMode);
    ++period;
  }
  return period;
}

TEST(Voice, FreshVoice) {
  const Voice v;
  EXPECT_TRUE(v.idle());
  EXPECT_EQ(v.endTick, 0);
  EXPECT_EQ(v.gain, 1.0f);
  EXPECT_EQ(v.lfsr, 0x7FFF);
  EXPECT_EQ(v.lastNoiseSample, -1.0f);
  EXPECT_FALSE(v.shortMode);
}

TEST(Voice, NoiseRegisterPeriodsAndFirstValue) {
  EXPECT_EQ(periodOf(false), 32767);
  EXPECT_EQ(periodOf(true), 127);
  // Bits 0 and 1 of 0x7FFF are equal, so the feedback is 0: the shift gives 0x3FFF, and short mode
  // clears bit 6 as well, giving 0x3FBF.
  EXPECT_EQ(shiftedLfsr(0x7FFF, false), 0x3FFF);
  EXPECT_EQ(shiftedLfsr(0x7FFF, true), 0x3FBF);
  // Bit 0 is 0 and bit 1 is 1: feedback 1 lands on bit 14, and on bit 6 in short mode.
  EXPECT_EQ(shiftedLfsr(0x0002, false), 0x4001);
  EXPECT_EQ(shiftedLfsr(0x0002, true), 0x4041);
  // Bits 0 and 1 are both 1, so the feedback is 0. Bit 7 moves into bit 6, giving 0x0041, and
  // short mode overwrites it with the 0, leaving 0x0001.
  EXPECT_EQ(shiftedLfsr(0x0083, false), 0x0041);
  EXPECT_EQ(shiftedLfsr(0x0083, true), 0x0001) << "short mode replaces the bit moving into 6";

  Voice snare = playing(ChannelKind::noise, 1);
  while (snare.lfsr == 0x7FFF) snare.sample(ChannelKind::noise, 0.5f, {}, rate);
  EXPECT_EQ(snare.lfsr, 0x3FFF);
  EXPECT_EQ(snare.lastNoiseSample, -1.0f);
}

TEST(Voice, ToneNoteOnSetsPitchAndRestartsThePhase) {
  Voice a4 = playing(ChannelKind::pulse1, 69, 0.6f);
  // The increment is in cycles per sample, about 0.00998 for 440 Hz. Pitch 81 is twelve semitones
  // higher, so its increment is double.
  EXPECT_EQ(a4.increment, 440.0f / 44100.0f);
  EXPECT_EQ(a4.gain, 0.6f);
  EXPECT_EQ(a4.endTick, 8);
  EXPECT_FLOAT_EQ(playing(ChannelKind::wave, 81).increment, 2 * 440.0f / 44100.0f);
  Voice retriggered = a4;
  retriggered.phase = 0.7f;
  retriggered.noteOn(RenderEvent{0, 8, 69, 1.0f}, soundOf(ChannelKind::pulse2, ToneEnvelope{}), rate);
  EXPECT_EQ(retriggered.phase, 0.0f);
}

TEST(Voice, PulseAtA4ChangesSignEvery50Samples) {
  Voice v = playing(ChannelKind::pulse1, 69);
  float previous = v.sample(ChannelKind::pulse1, 0.5f, {}, rate);
  EXPECT_NE(previous, 0.0f) << "the attack moves before the first sample";
  int changes = 0;
  const int samples = 44100;
  for (int i = 1; i < samples; ++i) {
    const float s = v.sample(ChannelKind::pulse1, 0.5f, {}, rate);
    changes += (s > 0) != (previous > 0);
    previous = s;
  }
  // One cycle of 440 Hz is 44100 / 440 = 100.2 samples and changes sign twice, which makes 50.1
  // samples a change.
  EXPECT_NEAR(static_cast<double>(samples) / changes, 50.1, 0.2);
}

TEST(Voice, DrumSettingsByPitch) {
  // Pitches 3, 9 and -1 share one row of values: pitches other than 0, 1 and 2 tried here get the
  // same drum. The gain is a factor on the velocity, so pitch 1 at velocity 0.5 gives 0.425.
  const struct {
    int64_t pitch;
    float rate, target, gain;
    bool shortMode;
  } cases[] = {
      {0, 2400, 420, 1.0f, false},  {1, 11000, 7000, 0.85f, false}, {2, 34000, 34000, 0.6f, true},
      {3, 6000, 6000, 0.8f, false}, {9, 6000, 6000, 0.8f, false},   {-1, 6000, 6000, 0.8f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pitch);
    Voice v = playing(ChannelKind::noise, c.pitch, 0.5f);
    // The voice has already had one note-on. A phase other than 0 is planted before the second,
    // since a reset could not be seen on a phase of 0.
    v.phase = 0.25f;
    v.noteOn(RenderEvent{0, 1, c.pitch, 0.5f}, soundOf(ChannelKind::noise, ToneEnvelope{}), rate);
    EXPECT_EQ(v.lfsrRate, c.rate);
    EXPECT_EQ(v.lfsrTargetRate, c.target);
    EXPECT_FLOAT_EQ(v.gain, 0.5f * c.gain);
    EXPECT_EQ(v.shortMode, c.shortMode);
    EXPECT_TRUE(v.envelope.percussive);
    EXPECT_EQ(v.phase, 0.25f) << "a drum leaves the tone oscillator alone";
  }
}

TEST(Voice, KickGlidesDownThenHoldsWhileHatNeverGlides) {
  Voice kick = playing(ChannelKind::noise, 0);
  // The drop from 2400 to 420 is spread over 1984.5 samples, 45 ms at this rate, or just under 1
  // Hz a sample. The glide therefore lands during sample 1985, and a step of 0 marks it as
  // finished.
  EXPECT_FLOAT_EQ(kick.lfsrRateStep, -1980.0f / 1984.5f);
  int samples = 0;
  while (kick.lfsrRateStep != 0 && samples < 10000) {
    kick.sample(ChannelKind::noise, 0.5f, {}, rate);
    ++samples;
  }
  EXPECT_NEAR(samples, 1985, 1);
  // Compared exactly: the last step must land on the target, not pass it by a fraction.
  EXPECT_EQ(kick.lfsrRate, 420.0f);
  kick.sample(ChannelKind::noise, 0.5f, {}, rate);
  EXPECT_EQ(kick.lfsrRate, 420.0f);

  Voice hat = playing(ChannelKind::noise, 2);
  EXPECT_EQ(hat.lfsrRateStep, 0.0f);
  for (int i = 0; i < 100; ++i) hat.sample(ChannelKind::noise, 0.5f, {}, rate);
  EXPECT_EQ(hat.lfsrRate, 34000.0f);
}

TEST(Voice, NoiseIsHeldBetweenShifts) {
  Voice v = playing(ChannelKind::noise, 3);
  // Rate and target are set together so that no glide is left to run. At 420 shifts a second the
  // register moves every 44100 / 420 = 105 samples.
  v.lfsrRate = v.lfsrTargetRate = 420;
  v.envelope.decayStep = 0;  // keep it sounding for the count
  v.envelope.percussive = false;
  v.envelope.sustainLevel = 0.5f;
  int shifts = 0;
  uint16_t last = v.lfsr;
  const int samples = 44100;
  for (int i = 0; i < samples; ++i) {
    const float s = v.sample(ChannelKind::noise, 0.5f, {}, rate);
    // Shifts are counted by watching the register change, which works because neighbouring states
    // differ.
    if (v.lfsr != last) ++shifts, last = v.lfsr;
    EXPECT_EQ(std::abs(s), v.envelope.level * v.gain);
    EXPECT_EQ(s > 0, v.lastNoiseSample > 0);
  }
  EXPECT_NEAR(static_cast<double>(samples) / shifts, 105.0, 0.5);
}

TEST(Voice, HatShiftsSeveralTimesInOneSampleAboveTheShiftClock) {
  Voice v = playing(ChannelKind::noise, 2);
  // Three times the sample rate means three shifts within one sample. Three shifts in short mode
  // from the starting value must give the same register, so none may be dropped.
  v.lfsrRate = v.lfsrTargetRate = 3 * rate;
  v.sample(ChannelKind::noise, 0.5f, {}, rate);
  uint16_t expected = 0x7FFF;
  for (int i = 0; i < 3; ++i) expected = shiftedLfsr(expected, true);
  EXPECT_EQ(v.lfsr, expected);
}

TEST(Voice, ARetriggerAttacksFromTheReleasedLevel) {
  Voice v = playing(ChannelKind::pulse1, 60);
  for (int i = 0; i < 400; ++i) v.sample(ChannelKind::pulse1, 0.5f, {}, rate);
  v.release();
  for (int i = 0; i < 300; ++i) v.sample(ChannelKind::pulse1, 0.5f, {}, rate);
  const float released = v.envelope.level;
  // The release must still be sounding here; from level 0 an attack that continues and one that
  // restarts would look alike.
  ASSERT_GT(released, 0.0f);
  v.noteOn(RenderEvent{0, 8, 60, 1.0f}, soundOf(ChannelKind::pulse1, ToneEnvelope{}), rate);
  v.sample(ChannelKind::pulse1, 0.5f, {}, rate);
  EXPECT_FLOAT_EQ(v.envelope.level, released + v.envelope.attackStep);
}

TEST(Voice, ASilentEnvelopeGivesZeroAndHoldsThePhase) {
  Voice v = playing(ChannelKind::pulse1, 69);
  v.envelope.stage = Envelope::Stage::release;
  // Half a release step is left, so the next sample takes the envelope to the end. That sample
  // must be exactly 0, leave the phase at 0.3 and make the voice idle.
  v.envelope.level = 0.5f * v.envelope.releaseStep;
  v.phase = 0.3f;
  EXPECT_EQ(v.sample(ChannelKind::pulse1, 0.5f, {}, rate), 0.0f);
  EXPECT_EQ(v.phase, 0.3f);
  EXPECT_TRUE(v.idle());
}

TEST(Voice, WaveReadsTheTableAtTheAdvancedPhase) {
  std::array<float, 32> table{};
  // Entry i holds i / 32, so the output tells which entry was read.
  for (int i = 0; i < 32; ++i) table[static_cast<size_t>(i)] = static_cast<float>(i) / 32.0f;
  const struct {
    float phase, increment;
    // Phase 0.999 times 32 is 31.97, which reads entry 31. Phase 0.99 plus 0.02 wraps to 0.01 and
    // reads entry 0, which shows that the phase moves before the read; reading first would give
    // entry 31.
    float expected;
  } cases[] = {{0.999f, 0.0f, 31 / 32.0f}, {0.0f, 0.0f, 0.0f}, {0.99f, 0.02f, 0.0f}, {0.5f, 0.0f, 0.5f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.phase);
    Voice v;
    v.envelope.stage = Envelope::Stage::sustain;
    v.envelope.level = 1.0f;
    v.phase = c.phase;
    v.increment = c.increment;
    EXPECT_EQ(v.sample(ChannelKind::wave, 0.5f, table, rate), c.expected);
  }
}

TEST(Voice, PulseFollowsTheDuty) {
  for (const float duty : {0.125f, 0.25f, 0.5f, 0.75f}) {
    SCOPED_TRACE(duty);
    Voice v;
    v.envelope.stage = Envelope::Stage::sustain;
    v.envelope.level = 1.0f;
    // An increment of 1/64 is exact in binary, so 64 samples are exactly one cycle with no
    // rounding at the duty's edge. A duty of 0.125 must give 8 high samples.
    v.increment = 1.0f / 64.0f;
    int high = 0;
    for (int i = 0; i < 64; ++i) high += v.sample(ChannelKind::pulse1, duty, {}, rate) > 0;
    EXPECT_EQ(high, static_cast<int>(duty * 64));
  }
}

}  // namespace
}  // namespace varkoon
