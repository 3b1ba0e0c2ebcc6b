#include "ui/pianoroll/SoundingIndex.hpp"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "audio/SoundingEnd.hpp"
#include "ui/pianoroll/support/PianoRollFixture.hpp"

namespace varkoon {
namespace {

using testkit::makeNote;

// Chords on a few ticks, as the editor's dense songs hold them: many ties.
std::vector<Note> chords() {
  std::vector<Note> notes;
  for (int64_t tick = 0; tick < 12; ++tick)
    for (int64_t k = 0; k < 6; ++k) notes.push_back(makeNote(40 + k, tick * 2, 1 + (k + tick) % 4));
  return notes;
}

// However the notes move, the kept index tells the ends a fresh sort tells,
// and names exactly the notes whose end changed.
TEST(SoundingIndex, KeepsTheEndsAFreshSortGivesAndNamesTheChangedOnes) {
  std::mt19937 random(11);
  const auto pick = [&](int64_t below) { return std::uniform_int_distribution<int64_t>(0, below - 1)(random); };
  std::vector<Note> notes = chords();
  SoundingIndex index;
  EXPECT_EQ(index.refresh(notes), std::nullopt);  // first seen: nothing to compare with
  EXPECT_EQ(index.ends(), soundingEnds(notes));
  for (int step = 0; step < 400; ++step) {
    SCOPED_TRACE(step);
    const std::vector<int64_t> before = soundingEnds(notes);
    // One note dragged, a group moved, a note resized, or nothing.
    switch (pick(4)) {
      case 0: notes[static_cast<size_t>(pick(72))].start = pick(26); break;
      case 1:
        for (size_t i = static_cast<size_t>(pick(60)), n = i + 12; i < n; ++i) notes[i].start = pick(26);
        break;
      case 2: notes[static_cast<size_t>(pick(72))].length = 1 + pick(6); break;
      default: break;
    }
    const std::vector<int64_t> after = soundingEnds(notes);
    std::vector<size_t> changed;
    for (size_t i = 0; i < notes.size(); ++i)
      if (before[i] != after[i]) changed.push_back(i);
    EXPECT_EQ(index.refresh(notes), changed);
    EXPECT_EQ(index.ends(), after);
  }
}

TEST(SoundingIndex, StartsAfreshWhenNotesAreAddedOrRemoved) {
  std::vector<Note> notes = chords();
  SoundingIndex index;
  index.refresh(notes);
  notes.push_back(makeNote(50, 3, 8));
  EXPECT_EQ(index.refresh(notes), std::nullopt);
  EXPECT_EQ(index.ends(), soundingEnds(notes));
  notes.erase(notes.begin() + 5);
  EXPECT_EQ(index.refresh(notes), std::nullopt);
  EXPECT_EQ(index.ends(), soundingEnds(notes));
  EXPECT_EQ(index.refresh(notes), std::vector<size_t>{});
}

}  // namespace
}  // namespace varkoon
