/*
 * Checks the conversion between tempo, seconds and audio frames, and the length and loop start of
 * a song in ticks.
 */
#include "model/MusicalTime.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace varkoon {
namespace {

constexpr int64_t int64Max = std::numeric_limits<int64_t>::max();

TEST(MusicalTime, ATickIsASixteenthAndItsTempoComesBack) {
  // A beat has four ticks, so at 120 a tick lasts 60 / 120 / 4 = 0.125 s, or 5512.5 frames at
  // 44100. The half frame must be kept.
  const struct {
    double tempo, sampleRate, seconds, frames;
  } cases[] = {{120, 44100, 0.125, 5512.5}, {150, 44100, 0.1, 4410}, {300, 48000, 0.05, 2400}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tempo);
    EXPECT_DOUBLE_EQ(musical_time::secondsPerTick(c.tempo), c.seconds);
    EXPECT_DOUBLE_EQ(musical_time::framesPerTick(c.sampleRate, c.tempo), c.frames);
    EXPECT_DOUBLE_EQ(musical_time::tempoFor(c.sampleRate, c.frames), c.tempo);
  }
}

TEST(MusicalTime, SongAndLoopTicksStayInsideTheSongForAnyFigures) {
  // With 16 ticks to a bar, 2 bars make a 32-tick slot, so loop slot 2 starts at 64. Products too
  // large for int64_t stop at its maximum, and the loop start stays at least one tick below the
  // song's length.
  const struct {
    int64_t bars, slots, loopStart, song, loop;
  } cases[] = {
      {4, 1, 0, 64, 0},
      {2, 3, 2, 96, 64},
      {2, 3, 9, 96, 64},   // past the last slot: the last one
      {2, 3, -1, 96, 0},
      {0, 3, 1, 1, 0},     // no ticks at all: still one
      {int64Max, 2, 1, int64Max, int64Max - 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bars);
    EXPECT_EQ(musical_time::songTicks(c.bars, c.slots), c.song);
    EXPECT_EQ(musical_time::loopStartTick(c.bars, c.slots, c.loopStart), c.loop);
  }
}

}  // namespace
}  // namespace varkoon
