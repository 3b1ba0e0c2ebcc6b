/*
 * Checks two ways of turning key events into grid notes. StepEntry ignores time: each new step
 * takes the cursor's tick and a given length, and the cursor moves on by hand or by playing.
 * TakeRecorder gets frame times, rounds them to a grid inside a loop and returns the notes from
 * finish. Both pair a noteOn with its noteOff by the key passed first.
 */
#include "viewmodel/live/StepEntry.hpp"

#include <gtest/gtest.h>

#include "viewmodel/live/TakeRecorder.hpp"

namespace varkoon {
namespace {

// The cursor goes 0, 4, then 8 after the rest. From 14 only 16 - 14 = 2 ticks are left, so the
// length of 4 is shortened; at 16 there is no room and noteOn returns nullopt.
TEST(StepEntry, EachNoteFillsTheStepAtTheCursorAndMovesItOnUntilTheEnd) {
  StepEntry step;
  constexpr int64_t total = 16;
  EXPECT_EQ(step.noteOn(1, 4, total), (StepEntry::Placement{0, 4, false}));
  step.noteOff(1);
  EXPECT_EQ(step.cursor(), 4);
  step.forward(4, total);  // a rest
  EXPECT_EQ(step.noteOn(2, 4, total), (StepEntry::Placement{8, 4, false}));
  step.noteOff(2);
  step.moveTo(14, total);
  EXPECT_EQ(step.noteOn(3, 4, total), (StepEntry::Placement{14, 2, false})) << "cut at the end";
  step.noteOff(3);
  EXPECT_EQ(step.cursor(), total);
  EXPECT_EQ(step.noteOn(4, 4, total), std::nullopt) << "nothing past the end";
  step.forward(4, total);
  EXPECT_EQ(step.cursor(), total);
}

TEST(StepEntry, KeysHeldTogetherPlaceOnlyTheNewest) {
  StepEntry step;
  EXPECT_EQ(step.noteOn(1, 2, 16), (StepEntry::Placement{0, 2, false}));
  // Key 1 is still down, so this press joins the same step: the start stays 0 and the flag turns
  // true. The cursor moves by one step of 2 for all three keys, whatever order they are released
  // in.
  EXPECT_EQ(step.noteOn(2, 2, 16), (StepEntry::Placement{0, 2, true}));
  EXPECT_EQ(step.noteOn(3, 2, 16), (StepEntry::Placement{0, 2, true}));
  step.noteOff(1);
  step.noteOff(3);
  step.noteOff(2);
  EXPECT_EQ(step.cursor(), 2);
  EXPECT_EQ(step.noteOn(1, 2, 16), (StepEntry::Placement{2, 2, false})) << "all released: a new step";
}

// From 5 a step of 4 lands on 1, the next is clamped to 0, and at 0 there is nothing to step over,
// hence nullopt.
TEST(StepEntry, BackspaceStepsBackToTheTickWhoseNotesGoAndStopsAtTheStart) {
  StepEntry step;
  step.moveTo(5, 16);
  EXPECT_EQ(step.back(4), 1);
  EXPECT_EQ(step.back(4), 0);
  EXPECT_EQ(step.back(4), std::nullopt);
  EXPECT_EQ(step.cursor(), 0);
}

// At 120 bpm and 44100 Hz a tick is 5512.5 frames.
constexpr double framesPerTick = 5512.5;
int64_t frameOf(double tick) { return static_cast<int64_t>(tick * framesPerTick); }

// The grid is 2 ticks and the loop 64. 5.2 rounds to 6 and 9.1 to 10, length 4; 4.1 and 4.2 both
// round to 4, so the empty length is raised to one step. Tick 74 wraps to 10, and 62 to 66 keeps
// only the 2 ticks before the loop's end.
TEST(TakeRecorder, StartsAndEndsRoundToTheGridAtLeastOneStepLong) {
  const struct {
    const char* name;
    double on, off;
    int64_t start, length;
  } cases[] = {
      {"on the grid", 4, 8, 4, 4},
      {"a little late and early", 4.4, 7.7, 4, 4},
      {"nearer the next step", 5.2, 9.1, 6, 4},
      {"short: one step", 4.1, 4.2, 4, 2},
      {"just before the first beat", -0.6, 2, 0, 2},
      {"in the second pass", 64 + 10, 64 + 12, 10, 2},
      {"over the loop's end: cut there", 62, 66, 62, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TakeRecorder take(2, 64, framesPerTick);
    take.noteOn(7, 60, 12, frameOf(c.on));
    take.noteOff(7, frameOf(c.off));
    const auto notes = take.finish(frameOf(200));
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].start, c.start);
    EXPECT_EQ(notes[0].length, c.length);
    EXPECT_EQ(notes[0].pitch, 60);
    EXPECT_EQ(notes[0].velocity, 12);
  }
}

// One note sounds at a time. Key 2 runs from 2 to 5, where key 3 takes over; then tick 19 wraps to
// 3 and shortens it again, to length 1. Notes come back in the order played, not by start.
TEST(TakeRecorder, ANewNoteCutsTheOneStillSoundingAndEarlyCountInNotesAreDropped) {
  TakeRecorder take(1, 16, framesPerTick);
  take.noteOn(1, 60, 15, frameOf(-8));  // half a bar early
  take.noteOn(2, 62, 15, frameOf(2));
  take.noteOn(3, 64, 15, frameOf(5));  // key 2 still held
  take.noteOff(2, frameOf(9));         // no longer the sounding note
  take.noteOff(3, frameOf(7));
  // The next pass: a note where one of the take still sounds.
  take.noteOn(4, 65, 15, frameOf(16 + 3));
  const auto notes = take.finish(frameOf(16 + 6));
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes[0].pitch, 62);
  EXPECT_EQ(notes[0].length, 1) << "cut by the next pass's note at 3";
  EXPECT_EQ(notes[1].start, 5);
  EXPECT_EQ(notes[1].length, 2);
  EXPECT_EQ(notes[2].start, 3);
  EXPECT_EQ(notes[2].length, 3) << "held until the stop";
}

}  // namespace
}  // namespace varkoon
