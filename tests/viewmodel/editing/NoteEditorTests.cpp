/*
 * Checks the editor that changes a song's notes and reports the area it touched. An edit clamps or
 * drops what does not fit, calls the given callback once while the song is still unchanged, then
 * writes the notes and returns a range of ticks and pitches covering old and new places. An edit
 * without effect returns an empty range and skips the callback, so no undo step would be recorded
 * for it. Notes are matched by id throughout, and the noise channel has rules of its own.
 */
#include "viewmodel/editing/NoteEditor.hpp"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <tuple>

namespace varkoon {
namespace {

// The ids are drawn once per run and shared by the songs built below, so a note made from this one
// is found in any of them.
const Note low{.id = Uuid::random(), .pitch = 60, .start = 8, .length = 4};
const Note high{.id = Uuid::random(), .pitch = 72, .start = 40, .length = 2};

// Four bars (64 ticks); pulse 1 holds the two notes.
Project song() {
  Project p;
  p.channels[0].notesToEdit(0) = {low, high};
  return p;
}

// The copy keeps its id, so the editor sees the result as the same note at another place.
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
  // Ranges join the old and new extent: low moves from ticks 8 to 12 at pitch 60 to ticks 20 to 24
  // at 64, which gives 8 to 24 and 60 to 64. Notes that end up unchanged add nothing: in the
  // clamping case only high counts, whose length 0 becomes 1, and the range still reaches its old
  // end at 42.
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
         // The first note rises from pitch 20 to 36 and is cut from 9 ticks to 64 - 60 = 4. The
         // second starts at the end and is dropped. The third would fit, but its id is already in
         // the song, so it is dropped too.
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
    // An undo step has to hold the state before the edit, so the callback compares the song with
    // the copy at the moment it is called.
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
      // A new editor reports that everything changed, and an edit without effect must not
      // overwrite that.
      EXPECT_TRUE(editor.lastChange().everything) << "the last change stays the last";
      continue;
    }
    EXPECT_EQ(calls, 1);
    // The cases that change something all edit channel 0, and the expected ranges leave this field
    // at its default.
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
  // A single added note outside rows 0 to 3 is refused, whereas inserted notes are brought to the
  // nearest row below: 60 becomes 3 and -5 becomes 0.
  EXPECT_TRUE(editor.add(3, Note{.pitch = 4}, nothing).isEmpty());
  EXPECT_TRUE(editor.add(3, Note{.pitch = -1}, nothing).isEmpty());
  EXPECT_FALSE(editor.insert(3, std::vector{Note{.pitch = 60}, Note{.pitch = -5, .velocity = 40}}, nothing).isEmpty());
  ASSERT_EQ(editor.notes(3).size(), 2u);
  EXPECT_EQ(editor.notes(3)[0].pitch, 3);
  EXPECT_EQ(editor.notes(3)[1].pitch, 0);
  // Drums take no velocity of their own: the 40 asked for is replaced by the maximum.
  EXPECT_EQ(editor.notes(3)[1].velocity, Note::velocityMax);
}

Note withEffects(Note n, std::optional<int64_t> slide, int64_t vibrato, std::array<int64_t, 2> arp) {
  n.slide = slide, n.vibrato = vibrato, n.arp = arp;
  return n;
}

// The roll draws a slide up to its target and an arpeggio on its other rows,
// so a change of effects covers those rows too.
TEST(NoteEditor, EffectsChangeInTheirRangesAndCoverTheRowsTheyReach) {
  struct Case {
    const char* name;
    size_t channel;
    std::vector<Note> wanted;
    NoteChange change;  // empty: the song stays as it was
    std::vector<Note> after;  // of the channel
  };
  const auto range = [](int64_t first, int64_t end, int64_t lowest, int64_t highest) {
    return NoteChange{.firstTick = first, .endTick = end, .lowestPitch = lowest, .highestPitch = highest};
  };
  // Effects are limited one by one: a slide to the pitch range, so 200 becomes 96, vibrato 9 to 3,
  // and arpeggio steps to 0 to 12. The range starts from the note's own row and is widened by the
  // slide target or the top step, as in 72 + 12 = 84. In the last case only the vibrato is taken,
  // and pitch 70 is ignored.
  const std::vector<Case> cases{
      {"a slide down covers its target row", 0, {withEffects(low, 50, 0, {0, 0})}, range(8, 12, 50, 60),
       {withEffects(low, 50, 0, {0, 0}), high}},
      {"an arpeggio covers its top step, vibrato its own row", 0, {withEffects(high, std::nullopt, 9, {4, 12})},
       range(40, 42, 72, 84), {low, withEffects(high, std::nullopt, 3, {4, 12})}},
      {"out-of-range values are brought in", 0, {withEffects(low, 200, 0, {-3, 40})}, range(8, 12, 60, 96),
       {withEffects(low, 96, 0, {0, 12}), high}},
      {"the same effects again", 0, {low}, {}, {low, high}},
      {"a position in the wanted note is not taken", 0, {withEffects(with(low, 70, 0, 9), std::nullopt, 1, {0, 0})},
       range(8, 12, 60, 60), {withEffects(low, std::nullopt, 1, {0, 0}), high}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Project p = song();
    NoteEditor editor(p);
    int calls = 0;
    NoteChange change = editor.changeEffects(c.channel, c.wanted, [&] { ++calls; });
    EXPECT_EQ(editor.notes(0), c.after);
    EXPECT_EQ(calls, c.change.isEmpty() ? 0 : 1);
    if (c.change.isEmpty()) {
      EXPECT_TRUE(change.isEmpty());
      continue;
    }
    change.channel = 0;
    EXPECT_EQ(change, c.change);
  }
}

TEST(NoteEditor, DrumsTakeNoEffectsAndAMovedSlideKeepsItsInterval) {
  Project p = song();
  NoteEditor editor(p);
  const auto nothing = [] {};
  ASSERT_FALSE(editor.insert(3, std::vector{withEffects(Note{.pitch = 1}, 5, 2, {4, 7})}, nothing).isEmpty());
  EXPECT_FALSE(editor.notes(3)[0].hasEffects()) << "a pasted drum leaves its effects behind";
  const Note drum = editor.notes(3)[0];
  // The drum has its real id here, so the empty result comes from the channel and not from a
  // failed lookup.
  EXPECT_TRUE(editor.changeEffects(3, std::vector{withEffects(drum, 2, 1, {3, 7})}, nothing).isEmpty());
  // A move past the top row clamps the pitch; the slide keeps its interval and stays in range.
  ASSERT_FALSE(editor.update(0, std::vector{withEffects(with(low, 100, 8, 4), 93, 0, {0, 0})}, nothing).isEmpty());
  // Pitch 100 is lowered by 4 and the slide with it, from 93 to 89. In the update after this one
  // the pitch fits, so only the target is cut, from 120 to 96.
  EXPECT_EQ(editor.notes(0)[0].pitch, 96);
  EXPECT_EQ(editor.notes(0)[0].slide, 89);
  ASSERT_FALSE(editor.update(0, std::vector{withEffects(with(low, 96, 8, 4), 120, 0, {0, 0})}, nothing).isEmpty());
  EXPECT_EQ(editor.notes(0)[0].slide, 96);
}

}  // namespace
}  // namespace varkoon
