/*
 * Checks how computer keys become notes. A press is turned into a pitch from the key's position
 * and the current octave shift, or into a drum row on the noise channel, and is remembered until
 * its release. A press gives nothing for repeats, held keys, octave keys and pitches out of range.
 * The static claims check tells, without any held state, which keys belong to the piano.
 */
#include "viewmodel/live/KeyboardPiano.hpp"

#include <gtest/gtest.h>

namespace varkoon {
namespace {

// evdev codes by position on a US keyboard, which is where the key sits on
// any layout.
enum Key : uint32_t {
  k2 = 3, k3 = 4, k5 = 6, k0 = 11, kMinus = 12, kEqual = 13, kQ = 16, kW = 17, kE = 18, kR = 19, kP = 25,
  kRightBrace = 27, kA = 30, kS = 31, kD = 32, kF = 33, kZ = 44, kX = 45, kC = 46, kV = 47, kB = 48, kM = 50,
  kComma = 51, kSlash = 53, kPageUp = 104, kPageDown = 109,
};

TEST(KeyboardPiano, KeysPlayByPositionTwoRowsAnOctaveApart) {
  const struct {
    uint32_t code;
    std::optional<int64_t> pitch;
  } cases[] = {
      {kZ, 48}, {kS, 49}, {kX, 50}, {kD, 51}, {kC, 52}, {kV, 53}, {kB, 55}, {kM, 59}, {kComma, 60}, {kSlash, 64},
      {kQ, 60}, {k2, 61}, {kW, 62}, {k3, 63}, {kE, 64}, {kR, 65}, {k5, 66}, {k0, 75}, {kP, 76}, {kEqual, 78},
      {kRightBrace, 79},
      // No black key between E and F, nor left of C.
      {kF, std::nullopt}, {kA, std::nullopt}, {kMinus, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // A new piano for each case, so no held key or octave shift carries over.
    KeyboardPiano piano;
    const auto played = piano.press(c.code, ChannelKind::pulse1, false);
    EXPECT_EQ(played ? std::optional(played->pitch) : std::nullopt, c.pitch);
    // The claim must agree with what a press plays; on this tone channel the drum count of 4 does
    // not limit the keys.
    EXPECT_EQ(KeyboardPiano::claims(c.code, ChannelKind::wave, 4), c.pitch.has_value());
  }
}

TEST(KeyboardPiano, OctaveKeysShiftWithinTheirBoundsAndNotesLeavingTheRangeAreNotPlayed) {
  KeyboardPiano piano;
  EXPECT_FALSE(piano.press(kPageUp, ChannelKind::pulse1, false));
  piano.release(kPageUp);
  EXPECT_EQ(piano.press(kZ, ChannelKind::pulse1, false)->pitch, 60);
  piano.release(kZ);
  for (int i = 0; i < 5; ++i) {
    piano.press(kPageUp, ChannelKind::pulse1, false);
    piano.release(kPageUp);
  }
  // The shift stops at two octaves despite six presses: Q plays 60 + 24 = 84, while P would be 76
  // + 24 = 100, above 96.
  EXPECT_FALSE(piano.press(kP, ChannelKind::pulse1, false)) << "E7 is above the range";
  EXPECT_EQ(piano.press(kQ, ChannelKind::pulse1, false)->pitch, 84);
  // Q is still held here, and its press further down would be ignored as a repeat without this.
  piano.releaseAll();
  for (int i = 0; i < 9; ++i) {
    piano.press(kPageDown, ChannelKind::pulse1, false);
    piano.release(kPageDown);
  }
  // The lowest shift is two octaves down, where Z would be 48 - 24 = 24 and Q is 60 - 24 = 36, the
  // lowest pitch played.
  EXPECT_FALSE(piano.press(kZ, ChannelKind::pulse1, false)) << "C1 is below the range";
  EXPECT_EQ(piano.press(kQ, ChannelKind::pulse1, false)->pitch, 36);
}

TEST(KeyboardPiano, RepeatsAreIgnoredAndAReleaseEndsThePitchItsKeyStarted) {
  KeyboardPiano piano;
  ASSERT_EQ(piano.press(kZ, ChannelKind::pulse1, false)->pitch, 48);
  EXPECT_FALSE(piano.press(kZ, ChannelKind::pulse1, true));
  EXPECT_FALSE(piano.press(kZ, ChannelKind::pulse1, false)) << "already held";
  piano.press(kPageUp, ChannelKind::pulse1, false);
  // The pitch is remembered with the key. Working it out again after the shift would give 60, and
  // the sounding 48 would never be ended.
  EXPECT_EQ(piano.release(kZ)->pitch, 48) << "the octave changed while it was held";
  EXPECT_FALSE(piano.release(kZ));
  piano.press(kX, ChannelKind::pulse1, false);
  piano.press(kE, ChannelKind::pulse1, false);
  const auto all = piano.releaseAll();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_TRUE(piano.releaseAll().empty());
  EXPECT_FALSE(piano.release(kX));
}

// The lower row from Z, then the home row from A, play the drum rows in
// order, as many as the set has.
TEST(KeyboardPiano, OnTheNoiseChannelTheKeysPlayTheDrumRowsInOrder) {
  KeyboardPiano piano;
  const std::pair<uint32_t, int64_t> rows[] = {{kZ, 0}, {kX, 1}, {kC, 2}, {kV, 3}, {kB, 4},
                                               {kSlash, 9}, {kA, 10}, {kS, 11}, {kF, 13}};
  for (const auto& [code, row] : rows) {
    SCOPED_TRACE(code);
    // A press is not told how many rows the set has, so it returns row 13 just the same; the limit
    // is applied by claims, which does get the count.
    EXPECT_EQ(piano.press(code, ChannelKind::noise, false)->pitch, row);
    piano.release(code);
    EXPECT_TRUE(KeyboardPiano::claims(code, ChannelKind::noise, 15));
    EXPECT_EQ(KeyboardPiano::claims(code, ChannelKind::noise, 4), row < 4) << "the default set has four";
  }
  for (const uint32_t other : {kQ, kE, k2, kPageUp}) {
    EXPECT_FALSE(KeyboardPiano::claims(other, ChannelKind::noise, 15)) << other;
    EXPECT_FALSE(piano.press(other, ChannelKind::noise, false)) << other;
  }
}

}  // namespace
}  // namespace varkoon
