/*
 * Checks how edits made through the editor change a song and which range of ticks and pitches each
 * one reports. One table runs update, insert, remove and add against a fresh two-note song, and
 * the loop after it compares the notes, the number of callbacks and the last change. The end tick
 * of a range is exclusive, its highest pitch inclusive. The second test covers channel 3, whose
 * pitches run from 0 to 3.
 */
#include "viewmodel/NoteEditor.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

namespace varkoon {
namespace {

const Note low{.id = Uuid::random(), .pitch = 60, .start = 8, .length = 4};
const Note high{.id = Uuid::random(), .pitch = 72, .start = 40, .length = 2};

// Four bars (64 ticks); pulse 1 holds the two notes.
Project song() {
  Project p;
  p.channels[0].notesToEdit(0) = {low, high};
  return p;
}

// The copy keeps the note's id, so to an update it is that same note moved, and to an insert on
// channel 0 it is a duplicate.
Note with(Note n, int64_t pitch, int64_t start, int64_t length) {
  n.pitch = pitch, n.start = start, n.length = length;
  return n;
}

using Shape = std::tuple<int64_t, int64_t, int64_t>;  // pitch, start, length

TEST(NoteEditor, EachEditSaysWhereTheNotesWereAndAreAndTouchesNothingWhenNothingChanges) {
  struct Case {
    const char* name;
    std::function<NoteChange(NoteEditor&, const NoteEditor::BeforeChange&)> edit;
    NoteChange change;  // empty: the song stays as it was
    std::vector<Shape> after;
  };
  const auto range = [](int64_t first, int64_t end, int64_t lowest, int64_t highest) {
    return NoteChange{.firstTick = first, .endTick = end, .lowestPitch = lowest, .highestPitch = highest};
  };
  const std::vector<Shape> unchanged{{60, 8, 4}, {72, 40, 2}};
  // A range joins the old and the new extent: moving low from ticks 8 to 12 at pitch 60 to ticks
  // 20 to 24 at pitch 64 gives 8 to 24 and 60 to 64. In the clamping update, length 0 becomes 1,
  // and low, which did not change, adds nothing to the range 40 to 42.
  const std::vector<Case> cases{
      {"a move covers the old and the new place",
       [](auto& e, auto& b) { return e.update(0, std::vector{with(low, 64, 20, 4)}, b); }, range(8, 24, 60, 64),
       {{64, 20, 4}, {72, 40, 2}}},
      {"an update to the same place", [](auto& e, auto& b) { return e.update(0, std::vector{low}, b); }, {},
       unchanged},
      {"an update that clamps back to the same place",
       [](auto& e, auto& b) { return e.update(0, std::vector{with(high, 72, 40, 0), with(low, 60, 8, 4)}, b); },
       range(40, 42, 72, 72), {{60, 8, 4}, {72, 40, 1}}},
      {"an update of a note the channel lacks",
       [](auto& e, auto& b) { return e.update(1, std::vector{with(low, 50, 0, 1)}, b); }, {}, unchanged},
      {"an insert keeps what fits and drops the rest",
       [](auto& e, auto& b) {
         // Pitch 20 is raised to 36, and length 9 from tick 60 is cut to 4 so that the note ends
         // at 64. The second note starts at the song's end and is dropped, as is the third, whose
         // id the channel already has.
         return e.insert(0,
                         std::vector{Note{.pitch = 20, .start = 60, .length = 9}, Note{.pitch = 70, .start = 64},
                                     with(low, 50, 0, 1)},
                         b);
       },
       range(60, 64, 36, 36), {{60, 8, 4}, {72, 40, 2}, {36, 60, 4}}},
      {"an insert of nothing that fits", [](auto& e, auto& b) { return e.insert(0, std::vector{high}, b); }, {},
       unchanged},
      {"a removal covers the notes removed",
       [](auto& e, auto& b) { return e.remove(0, {low.id, high.id, Uuid::random()}, b); }, range(8, 42, 60, 72),
       {}},
      {"a removal of notes the channel lacks", [](auto& e, auto& b) { return e.remove(2, {low.id}, b); }, {},
       unchanged},
      {"an add", [](auto& e, auto& b) { return e.add(0, Note{.pitch = 96, .start = 63, .length = 5}, b); },
       range(63, 64, 96, 96), {{60, 8, 4}, {72, 40, 2}, {96, 63, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Project p = song();
    NoteEditor editor(p);
    const Project before = p;
    int calls = 0;
    const NoteEditor::BeforeChange recordStep = [&] {
      ++calls;
      EXPECT_EQ(p, before) << "runs before the song changes";
    };
    NoteChange change = c.edit(editor, recordStep);
    std::vector<Shape> after;
    for (const Note& n : editor.notes(0)) after.emplace_back(n.pitch, n.start, n.length);
    EXPECT_EQ(after, c.after);
    if (c.change.isEmpty()) {
      EXPECT_TRUE(change.isEmpty());
      EXPECT_EQ(calls, 0);
      EXPECT_EQ(p, before);
      // A new editor reports everything as changed until its first real edit, so an edit without
      // effect must leave that flag standing.
      EXPECT_TRUE(editor.lastChange().everything) << "the last change stays the last";
      continue;
    }
    EXPECT_EQ(calls, 1);
    change.channel = 0;
    EXPECT_EQ(change, c.change);
    EXPECT_EQ(editor.lastChange(), change);
  }
}

TEST(NoteEditor, TheNoiseChannelHoldsOnlyItsDrumRows) {
  Project p = song();
  NoteEditor editor(p);
  const auto nothing = [] {};
  const NoteBounds drums = editor.bounds(3);
  EXPECT_EQ(drums.lowestPitch, 0);
  EXPECT_EQ(drums.highestPitch, 3);
  EXPECT_TRUE(editor.add(3, Note{.pitch = 4}, nothing).isEmpty());
  EXPECT_TRUE(editor.add(3, Note{.pitch = -1}, nothing).isEmpty());
  // An add refuses a pitch outside the rows, while an insert clamps it: 60 becomes 3 and -5
  // becomes 0. Velocity 40 comes back as the maximum.
  EXPECT_FALSE(editor.insert(3, std::vector{Note{.pitch = 60}, Note{.pitch = -5, .velocity = 40}}, nothing).isEmpty());
  ASSERT_EQ(editor.notes(3).size(), 2u);
  EXPECT_EQ(editor.notes(3)[0].pitch, 3);
  EXPECT_EQ(editor.notes(3)[1].pitch, 0);
  EXPECT_EQ(editor.notes(3)[1].velocity, NoteEditor::maxVelocity);
}

}  // namespace
}  // namespace varkoon
