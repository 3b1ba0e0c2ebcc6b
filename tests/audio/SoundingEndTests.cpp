/*
 * Checks, on tables of notes sharing one voice, the tick at which each note really stops: its own
 * end or the next start, whichever comes first.
 */
#include "audio/SoundingEnd.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "Songs.hpp"

namespace varkoon {
namespace {

using testkit::note;

TEST(SoundingEnd, ALaterStartTakesTheVoice) {
  // Ends are listed in the order of the notes, not by start. In "cut by the nearest of two" the
  // first note would last to 16, but starts at 10 and 6 follow, so it ends at 6.
  const struct {
    const char* name;
    std::vector<Note> notes;
    std::vector<int64_t> ends;
  } cases[] = {
      {"apart", {note(60, 0, 4), note(62, 4, 4)}, {4, 8}},
      {"cut by the next", {note(60, 0, 8), note(62, 3, 2)}, {3, 5}},
      {"listed out of order", {note(62, 3, 2), note(60, 0, 8)}, {5, 3}},
      {"cut by the nearest of two", {note(60, 0, 16), note(64, 10, 2), note(62, 6, 2)}, {6, 12, 8}},
      {"same tick: the last listed sounds", {note(60, 2, 4), note(67, 2, 4)}, {2, 6}},
      {"a held note over a short one ends with it", {note(60, 0, 16), note(62, 4, 1)}, {4, 5}},
      {"zero length sounds one tick", {note(60, 0, 0)}, {1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(soundingEnds(c.notes), c.ends);
  }
}

}  // namespace
}  // namespace varkoon
