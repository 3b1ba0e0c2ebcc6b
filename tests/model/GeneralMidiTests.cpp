/*
 * Checks the mapping from General MIDI percussion keys to noise voices and from MIDI velocities to
 * note levels of 0 to 15, in both directions. What is written out must read back as the same drum
 * or level.
 */
#include "model/GeneralMidi.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace varkoon {
namespace {

using namespace general_midi;

TEST(GeneralMidi, PercussionKeysMeetTheNearestDrum) {
  const struct {
    NoiseVoiceKind drum;
    std::vector<int64_t> keys;
  } cases[] = {
      {NoiseVoiceKind::kick, {35, 36, 41, 43, 45}},
      {NoiseVoiceKind::snare, {38, 40, 47, 48, 50}},
      {NoiseVoiceKind::hat, {42, 44, 46, 49, 51, 52, 55, 57, 59}},
      {NoiseVoiceKind::noise, {0, 34, 37, 39, 53, 54, 56, 58, 60, 81, 127}},
  };
  for (const auto& c : cases)
    for (const int64_t key : c.keys) EXPECT_EQ(drumOf(key), c.drum) << key;
}

TEST(GeneralMidi, DrumsAndVelocitiesWrittenOutReadBackTheSame) {
  for (const NoiseVoiceKind drum : noise_voice_kind::allCases)
    EXPECT_EQ(drumOf(keyOfDrum(noise_voice_kind::rawValue(drum))), drum) << noise_voice_kind::label(drum);
  // A row outside 0 to 3, on either side, takes the key of row 3.
  EXPECT_EQ(keyOfDrum(-1), keyOfDrum(3));
  EXPECT_EQ(keyOfDrum(4), keyOfDrum(3));

  // Levels lie 126/15 apart. Multiplying by 15 keeps the check in integers, and half a step is
  // 7.5, so the nearest velocity is off by at most 7. Level 1 is ideally 9.4: 9 gives |120 - 126|
  // = 6, 10 would give 9.
  for (int64_t v = 0; v <= 15; ++v) {
    SCOPED_TRACE(v);
    // The nearest MIDI velocity on an even spread from 1 to 127.
    EXPECT_LE(std::abs((midiVelocity(v) - 1) * 15 - v * 126), 7);
    EXPECT_EQ(noteVelocity(midiVelocity(v)), v);
  }
  EXPECT_EQ(midiVelocity(-3), 1);
  EXPECT_EQ(midiVelocity(99), 127);
  EXPECT_EQ(noteVelocity(0), 0);
  EXPECT_EQ(noteVelocity(200), 15);
}

}  // namespace
}  // namespace varkoon
