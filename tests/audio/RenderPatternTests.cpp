/*
 * Compiles projects into a RenderPattern and checks the plain data that comes out: wave tables,
 * channel settings, the written-out order, and the events with their index by tick. Most tests
 * compile a whole project, while those on clipping and sorting build one RenderChannel from a
 * single pattern's notes over 64 ticks. Out-of-range input is expected to be clamped or dropped,
 * not refused.
 */
#include "audio/RenderPattern.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Songs.hpp"

namespace varkoon {
namespace {

using testkit::emptySong;
using testkit::note;

// Maps samples from -1 to 1 back to levels 0 to 15: -13/15 becomes (2/15) / 2 * 15 = 1. The check
// does not stop the test, so a bad table still yields a full list to compare.
std::vector<int> levelsOf(const std::array<float, waveTableSize>& table) {
  std::vector<int> levels;
  for (const float v : table) {
    const float level = (v + 1.0f) / 2.0f * 15.0f;
    EXPECT_NEAR(level, std::round(level), 1e-4) << "not on one of the 16 levels";
    levels.push_back(static_cast<int>(std::lround(level)));
  }
  return levels;
}

TEST(RenderPattern, WaveTablesHoldTheSixteenLevelShapes) {
  const struct {
    WavePreset preset;
    std::vector<int> levels;
  } cases[] = {
      {WavePreset::triangle, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
                              15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
      {WavePreset::soft, {8, 9, 10, 12, 13, 14, 14, 15, 15, 15, 14, 14, 13, 12, 10, 9,
                          8, 6, 5, 3, 2, 1, 1, 0, 0, 0, 1, 1, 2, 3, 5, 6}},
      {WavePreset::hollow, {8, 10, 12, 13, 13, 13, 12, 11, 10, 11, 12, 13, 13, 13, 12, 10,
                            8, 5, 3, 2, 2, 2, 3, 4, 5, 4, 3, 2, 2, 2, 3, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(wave_preset::rawValue(c.preset));
    const auto table = waveTable(c.preset);
    EXPECT_EQ(levelsOf(table), c.levels);
    // Stricter than the tolerance in `levelsOf`: each sample must be the very float that this
    // formula gives for its level.
    for (const float v : table) EXPECT_EQ(v, std::round((v + 1.0f) / 2.0f * 15.0f) / 15.0f * 2.0f - 1.0f);
  }
  const auto triangle = waveTable(WavePreset::triangle);
  EXPECT_EQ(triangle[0], -1.0f);
  EXPECT_FLOAT_EQ(triangle[1], -13.0f / 15.0f);
  // The top level is held for two samples, since the falling half repeats the 15 before it
  // descends.
  EXPECT_EQ(triangle[15], 1.0f);
  EXPECT_EQ(triangle[16], 1.0f);
}

TEST(RenderPattern, CompilesSongSettings) {
  // Four bars of 16 ticks give the 64 ticks expected below.
  Project p = emptySong(4, false, 133);
  p.channels[0].volume = 11;
  p.channels[1].muted = true;
  p.channels[1].duty = Duty::d125;
  p.channels[2].wave = WavePreset::soft;
  p.channels[3].duty = Duty::d75;
  const RenderPattern pattern(p);
  EXPECT_EQ(pattern.tempo, 133.0);
  EXPECT_EQ(pattern.totalTicks, 64);
  EXPECT_FALSE(pattern.loop);
  ASSERT_EQ(pattern.channels.size(), 4u);
  EXPECT_FLOAT_EQ(pattern.channels[0].level, 11.0f / 15.0f);
  // This channel's duty was not set, so the value is the default.
  EXPECT_EQ(pattern.channels[0].duty, 0.5f);
  EXPECT_TRUE(pattern.channels[1].muted);
  EXPECT_EQ(pattern.channels[1].duty, 0.125f);
  EXPECT_EQ(pattern.channels[3].duty, 0.75f) << "duty is carried by every kind";
  // Only the wave channel hands out a table; the others give an empty one.
  for (const int i : {0, 1, 3}) EXPECT_TRUE(pattern.channels[static_cast<size_t>(i)].wave().empty());
  const auto soft = waveTable(WavePreset::soft);
  EXPECT_EQ(pattern.channels[2].table, soft);
  for (const auto& channel : pattern.channels) {
    EXPECT_TRUE(channel.events.empty());
    // One entry for each tick, holding the index of the event that starts there, or -1 for none.
    EXPECT_EQ(channel.startAtTick, std::vector<int64_t>(64, -1));
  }
}

// A pattern is 32 ticks here, so the three slots start at ticks 0, 32 and 64. A loop start past
// the last slot is clamped to it (9 gives 64), and a negative one to the first.
TEST(RenderPattern, TheOrderIsWrittenOutAndTheLoopStartIsInRange) {
  Project p = emptySong(2);
  // The note would last until tick 39 but its pattern ends at 32, so one tick is left. In slot 2
  // that tick is 64 + 31 = 95.
  p.channels[0].notesToEdit(0) = {note(60, 31, 8)};
  // The middle slot has no pattern for the first channel, so its note is written out twice, not
  // three times.
  p.order = {Slot{}, Slot{{std::nullopt, 0, 0, 0}}, Slot{}};
  const struct {
    int64_t loopStart, tick;
  } cases[] = {{0, 0}, {1, 32}, {2, 64}, {9, 64}, {-3, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.loopStart);
    p.loopStart = c.loopStart;
    const RenderPattern pattern(p);
    EXPECT_EQ(pattern.totalTicks, 96);
    EXPECT_EQ(pattern.loopStartTick, c.tick);
    ASSERT_EQ(pattern.channels[0].events.size(), 2u);
    EXPECT_EQ(pattern.channels[0].events[1], (RenderEvent{95, 96, 60, 1.0f})) << "cut at its pattern's end";
    EXPECT_EQ(pattern.channels[0].startAtTick[31], 0);
    EXPECT_EQ(pattern.channels[0].startAtTick[63], -1) << "slot 1 leaves pulse 1 silent";
  }
}

// Exact comparison works because multiples of one eighth have exact binary values.
TEST(RenderPattern, DutyFractions) {
  EXPECT_EQ(dutyFraction(Duty::d125), 0.125f);
  EXPECT_EQ(dutyFraction(Duty::d25), 0.25f);
  EXPECT_EQ(dutyFraction(Duty::d50), 0.5f);
  EXPECT_EQ(dutyFraction(Duty::d75), 0.75f);
}

// An end past the last tick is cut to 64, a length of zero or less becomes one tick, and velocity
// is clamped to 0 to 15 before it is divided by 15. The cases with extreme values check that start
// plus length does not overflow: 3 plus the largest length must give 64, not a negative end.
TEST(RenderPattern, EventsAreClippedAndVelocitiesAreFractions) {
  const struct {
    Note in;
    int64_t start, end;
    float velocity;
  } cases[] = {
      {note(60, 10, 3), 10, 13, 1.0f},
      {note(60, 62, 8), 62, 64, 1.0f},
      {note(60, 5, 0), 5, 6, 1.0f},
      {note(60, 5, -7), 5, 6, 1.0f},
      {note(60, 1, 1, 20), 1, 2, 1.0f},
      {note(60, 1, 1, -2), 1, 2, 0.0f},
      {note(60, 1, 1, 9), 1, 2, 9.0f / 15.0f},
      {note(60, 3, std::numeric_limits<int64_t>::max()), 3, 64, 1.0f},
      {note(60, -5, 3), -5, -2, 1.0f},
      {note(60, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()),
       std::numeric_limits<int64_t>::min(), -1, 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "start " << c.in.start << " length " << c.in.length);
    Channel channel;
    channel.notesToEdit(0) = {c.in};
    const RenderChannel compiled(channel, channel.pattern(0).notes, 64, 120);
    ASSERT_EQ(compiled.events.size(), 1u);
    EXPECT_EQ(compiled.events[0].start, c.start);
    EXPECT_EQ(compiled.events[0].end, c.end);
    EXPECT_EQ(compiled.events[0].pitch, 60);
    EXPECT_FLOAT_EQ(compiled.events[0].velocity, c.velocity);
    // A note from before the pattern is kept as an event, but no tick points to it.
    if (c.start < 0) {
      EXPECT_EQ(compiled.startAtTick, std::vector<int64_t>(64, -1));
    }
  }
}

// Sorted by start, the notes that remain are 71 at tick 4, 72 and 73 at tick 8, and 70 at tick 12.
// The two at tick 8 must keep their order in the list, because the later one takes the tick.
TEST(RenderPattern, SortsStablyByStartAndLaterNotesWinATick) {
  Channel channel;
  channel.notesToEdit(0) = {note(70, 12, 1), note(71, 4, 1), note(72, 8, 2), note(73, 8, 1),
                   note(74, 64, 1), note(75, 1000, 1)};
  const RenderChannel compiled(channel, channel.pattern(0).notes, 64, 120);
  ASSERT_EQ(compiled.events.size(), 4u) << "notes starting at or after the end are dropped";
  const int64_t pitches[] = {71, 72, 73, 70};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(compiled.events[i].pitch, pitches[i]);
  ASSERT_EQ(compiled.startAtTick.size(), 64u);
  EXPECT_EQ(compiled.startAtTick[4], 0);
  EXPECT_EQ(compiled.startAtTick[8], 2) << "the note later in the list sounds";
  EXPECT_EQ(compiled.startAtTick[12], 3);
  // Four events but three named ticks: 72 stays in the list and no tick refers to it.
  int64_t named = 0;
  for (const int64_t e : compiled.startAtTick) named += e >= 0;
  EXPECT_EQ(named, 3);
}

// Zero or negative bars give a length of one tick, so the total is never 0 for these songs.
TEST(RenderPattern, OutOfRangeBarsStillGiveAPositiveLength) {
  for (const int64_t bars : {int64_t{0}, int64_t{-3}}) {
    SCOPED_TRACE(bars);
    EXPECT_EQ(RenderPattern(emptySong(bars)).totalTicks, 1);
  }
}

// Editing the project after compiling must not reach the pattern, so a change to the song is heard
// only once it is compiled again.
TEST(RenderPattern, IsASnapshotOfTheProject) {
  Project p = emptySong();
  p.channels[0].notesToEdit(0).push_back(note(60, 0, 4));
  const RenderPattern pattern(p);
  p.channels[0].notesToEdit(0).clear();
  p.tempo = 200;
  EXPECT_EQ(pattern.channels[0].events.size(), 1u);
  EXPECT_EQ(pattern.tempo, 120.0);
}

}  // namespace
}  // namespace varkoon
