/*
 * Checks plain arithmetic on groups of notes, with no song or editor involved. A move takes two
 * steps: the offset is first cut to the room the whole group has and then applied, so the notes
 * keep their distances. Resizing and placing treat each note by itself instead. Edited notes find
 * their way back into a channel by id, so the order of the changes does not matter.
 */
#include "viewmodel/editing/GroupEdit.hpp"

#include <gtest/gtest.h>

#include <tuple>

namespace varkoon {
namespace {

Note note(int64_t pitch, int64_t start, int64_t length) { return {.pitch = pitch, .start = start, .length = length}; }

const NoteBounds melodic{.totalTicks = 64, .gridStep = 4, .lowestPitch = 36, .highestPitch = 96};
const NoteBounds drums{.totalTicks = 64, .gridStep = 1, .lowestPitch = 0, .highestPitch = 3};

TEST(GroupEdit, AGroupMoveIsClampedAsAWholeOnEachAxis) {
  const std::vector<Note> group{note(60, 8, 4), note(90, 20, 8), note(40, 12, 2)};  // 8…28, pitches 40…90
  // Ticks 0 to 64 are filled, so there is no room sideways; rows 1 and 2 leave one row each way.
  const std::vector<Note> drumGroup{note(1, 0, 1), note(2, 60, 4)};
  const struct {
    const char* name;
    const std::vector<Note>& notes;
    NoteBounds bounds;
    NoteOffset wanted, expected;
  } cases[] = {
      {"inside", group, melodic, {4, 3}, {4, 3}},
      {"past the start", group, melodic, {-20, 0}, {-8, 0}},
      {"past the end", group, melodic, {40, 0}, {36, 0}},
      {"above the top", group, melodic, {0, 10}, {0, 6}},
      {"below the bottom", group, melodic, {0, -10}, {0, -4}},
      {"both at once", group, melodic, {-9, 9}, {-8, 6}},
      {"drum rows", drumGroup, drums, {0, 5}, {0, 1}},
      {"drum rows downwards", drumGroup, drums, {-1, -5}, {0, -1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The first group has room for 8 ticks left, 64 - 28 = 36 right, 96 - 90 = 6 rows up and 40 -
    // 36 = 4 down. The axes are cut separately, so {-9, 9} gives {-8, 6}.
    const NoteOffset offset = clampedOffset(c.notes, c.wanted, c.bounds);
    EXPECT_EQ(offset, c.expected);
    for (const Note& n : moved(c.notes, offset)) {
      EXPECT_GE(n.start, 0);
      EXPECT_LE(n.start + n.length, c.bounds.totalTicks);
      EXPECT_GE(n.pitch, c.bounds.lowestPitch);
      EXPECT_LE(n.pitch, c.bounds.highestPitch);
    }
  }
}

TEST(GroupEdit, ANoteAlreadyOutsideDoesNotPinTheGroup) {
  const std::vector<Note> group{note(30, 8, 4), note(60, 0, 4)};  // the first below the range
  // Pitch 30 is already under 36, so -3 becomes 0 while the ticks still move by 4. Going up by 2
  // is granted although 32 is still outside.
  EXPECT_EQ(clampedOffset(group, {4, -3}, melodic), (NoteOffset{4, 0}));
  EXPECT_EQ(clampedOffset(group, {0, 2}, melodic), (NoteOffset{0, 2}));
}

TEST(GroupEdit, AResizeClampsEachNoteOnItsOwn) {
  const std::vector<Note> group{note(60, 0, 8), note(62, 56, 4), note(64, 62, 2)};
  const struct {
    int64_t amount;
    std::vector<int64_t> lengths;
  } cases[] = {
      {4, {12, 8, 2}},
      {-4, {4, 4, 2}},
      {-8, {4, 4, 2}},  // at least one step, and never past the end
      {0, {8, 4, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.amount);
    std::vector<int64_t> lengths;
    // The minimum of one grid step gives way to the end of the pattern: the note at 62 would need
    // 4 ticks, but only 64 - 62 = 2 are left.
    for (const Note& n : resized(group, c.amount, melodic)) lengths.push_back(n.length);
    EXPECT_EQ(lengths, c.lengths);
  }
}

TEST(GroupEdit, PlacedNotesAreNewAndInOrder) {
  const std::vector<Note> relative{note(100, 0, 4), note(30, 6, 10), note(60, 12, 1)};
  // The second note starts at 52 + 6 = 58 and would end at 68, so its length is cut to 6. The
  // third would start at 64, the first tick outside, and is dropped.
  const auto out = placed(relative, 52, melodic);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(std::tuple(out[0].pitch, out[0].start, out[0].length), std::tuple(96, 52, 4));
  EXPECT_EQ(std::tuple(out[1].pitch, out[1].start, out[1].length), std::tuple(36, 58, 6));
  EXPECT_NE(out[0].id, relative[0].id);
  EXPECT_NE(out[1].id, relative[1].id);
  EXPECT_TRUE(placed(relative, 64, melodic).empty());
  // Adding 8 to this start would overflow a signed integer, which is undefined behaviour in C++.
  const std::vector<Note> far{note(60, std::numeric_limits<int64_t>::max(), 1)};
  EXPECT_TRUE(placed(far, 8, melodic).empty()) << "no overflow for a hostile start";
}

TEST(GroupEdit, EffectsAreCarriedAndSlidesMoveWithTheirPitch) {
  Note sliding = note(100, 0, 4);
  sliding.slide = 90;
  sliding.vibrato = 1;
  sliding.arp = {3, 7};
  // The pitch comes down by 4 to 96 and the slide target by the same 4, from 90 to 86, which keeps
  // the interval of -10.
  const auto out = placed(std::vector<Note>{sliding}, 8, melodic);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(std::tuple(out[0].pitch, out[0].slide, out[0].vibrato, out[0].arp),
            std::tuple(96, std::optional<int64_t>(86), 1, sliding.arp));
  const auto twice = duplicated(out, melodic);
  ASSERT_EQ(twice.size(), 1u);
  EXPECT_EQ(std::tuple(twice[0].slide, twice[0].vibrato, twice[0].arp), std::tuple(out[0].slide, 1, sliding.arp));
  // A move pushes the target no further than the range's end.
  const auto up = moved(out, {.ticks = 0, .pitch = -55});
  EXPECT_EQ(up[0].slide, 36);
}

TEST(GroupEdit, AppliedChangesFindNotesByIdentityAndKeepTheOrder) {
  const auto applyChanges = [](std::vector<Note>& into, const std::vector<Note>& changes) {
    for (const auto& [position, changed] : changedNotes(into, changes)) into[position] = changed;
  };
  std::vector<Note> notes{note(60, 0, 1), note(61, 1, 1), note(62, 2, 1)};
  const std::vector<Note> before = notes;
  // The copy keeps the id of notes[2], by which the change is matched; stray has an id the vector
  // lacks and must be skipped.
  Note change = notes[2];
  change.start = 9;
  Note stray = note(1, 1, 1);
  applyChanges(notes, std::vector<Note>{change, stray});
  EXPECT_EQ(notes[0], before[0]);
  EXPECT_EQ(notes[1], before[1]);
  EXPECT_EQ(notes[2], change);
  change.pitch = 70;
  Note first = notes[0];
  first.length = 5;
  applyChanges(notes, std::vector<Note>{change, first});  // not in the channel's order
  EXPECT_EQ(notes[2].pitch, 70);
  EXPECT_EQ(notes[0].length, 5);
  EXPECT_EQ(notes[1], before[1]);
}

}  // namespace
}  // namespace varkoon
