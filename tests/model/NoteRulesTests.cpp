/*
 * Tests the rules that bring a single note inside a pattern's length and a channel's pitches. The
 * bounds say what the channel allows, and the NoteFit value says whether a late start or a bad
 * pitch drops the note or is corrected. Effects are limited in the same call, and slideTo applies
 * the melodic range when a slide is set on its own.
 */
#include "model/NoteRules.hpp"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <tuple>
#include <vector>

namespace varkoon {
namespace {

const NoteBounds melodic{.totalTicks = 64, .gridStep = 4, .lowestPitch = 36, .highestPitch = 96};
// The pitch is a drum row here, so the range is 0 to 3, and the noise kind is what makes fitting
// strip the effects.
const NoteBounds drums{
    .totalTicks = 64, .gridStep = 1, .lowestPitch = 0, .highestPitch = 3, .kind = ChannelKind::noise};

// The three policies differ only outside the bounds: keep drops the note, fit pulls it in, and
// move also shifts an overlong note back instead of cutting it.
constexpr NoteFit keep{.late = Misfit::drop, .pitch = Misfit::drop};
constexpr NoteFit fit{.late = Misfit::fit, .pitch = Misfit::fit};
constexpr NoteFit move{.late = Misfit::fit, .pitch = Misfit::fit, .moved = true};

// Velocity 99 lies far above the highest level of 15, so a limit applied by mistake would show.
Note note(int64_t pitch, int64_t start, int64_t length, std::optional<int64_t> slide = std::nullopt) {
  return Note{.pitch = pitch, .start = start, .length = length, .velocity = 99, .slide = slide};
}

TEST(NoteRules, EachNoteIsFittedOrDroppedAsItsCallerChooses) {
  struct Case {
    const char* name;
    Note in;
    NoteBounds bounds;
    NoteFit how;
    std::optional<Note> out;  // pitch, start, length and slide; none: dropped
  };
  // A note at 60 with length 9 would end at 69. Cutting leaves 64 - 60 = 4 ticks, while moving
  // keeps the length and starts at 64 - 9 = 55. A pitch that is corrected takes its slide along:
  // 100 becomes 96, so the slide drops by the same 4, from 93 to 89.
  const std::vector<Case> cases{
      {"a note that fits stays", note(60, 8, 4, 64), melodic, keep, note(60, 8, 4, 64)},
      {"a start before 0 becomes 0", note(60, -3, 4), melodic, keep, note(60, 0, 4)},
      {"a length below one tick becomes one", note(60, 8, 0), melodic, keep, note(60, 8, 1)},
      {"a note past the end is cut", note(60, 60, 9), melodic, keep, note(60, 60, 4)},
      {"a moved note past the end is moved back whole", note(60, 60, 9), melodic, move, note(60, 55, 9)},
      {"a moved note longer than the pattern fills it", note(60, 10, 99), melodic, move, note(60, 0, 64)},
      {"a late start is dropped", note(60, 64, 2), melodic, keep, std::nullopt},
      {"or brought to the last tick", note(60, 64, 2), melodic, fit, note(60, 63, 1)},
      {"a pitch above the range is dropped", note(97, 0, 1), melodic, keep, std::nullopt},
      {"or lowered with its slide", note(100, 0, 1, 93), melodic, fit, note(96, 0, 1, 89)},
      {"or raised with its slide", note(35, 0, 1, 37), melodic, fit, note(36, 0, 1, 38)},
      {"a slide beyond the range stops at its end", note(90, 0, 1, 100), melodic, keep, note(90, 0, 1, 96)},
      {"a drum row outside the drums is dropped", note(4, 0, 1), drums, keep, std::nullopt},
      {"or brought to the nearest drum, without effects", note(-5, 0, 1, 40), drums, fit, note(0, 0, 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto out = fitNote(c.in, c.bounds, c.how);
    // Both sides must agree before either is dereferenced below.
    ASSERT_EQ(out.has_value(), c.out.has_value());
    if (!out) continue;
    EXPECT_EQ(std::tuple(out->pitch, out->start, out->length, out->slide),
              std::tuple(c.out->pitch, c.out->start, c.out->length, c.out->slide));
    EXPECT_EQ(out->id, c.in.id);
    EXPECT_EQ(out->velocity, 99) << "a level is never limited here";
  }
}

TEST(NoteRules, EffectsAreBroughtIntoTheirRangesAndDrumsTakeNone) {
  Note wild = note(60, 0, 1, 200);
  wild.vibrato = 9;
  wild.arp = {-3, 40};
  const auto melodicOut = fitNote(wild, melodic, keep);
  ASSERT_TRUE(melodicOut);
  EXPECT_EQ(std::tuple(melodicOut->slide, melodicOut->vibrato, melodicOut->arp),
            std::tuple(std::optional<int64_t>(96), Note::vibratoMax, std::array<int64_t, 2>{0, Note::arpMax}));
  // Row 2 is a valid drum, so the note survives the drop policy and only its effects can be
  // removed.
  wild.pitch = 2;
  const auto drumOut = fitNote(wild, drums, keep);
  ASSERT_TRUE(drumOut);
  EXPECT_FALSE(drumOut->hasEffects());
}

TEST(NoteRules, ASlideReachesATargetInRangeAndNeverItsOwnPitch) {
  struct Case {
    int64_t pitch;
    std::optional<int64_t> target, slide;
  };
  // The target is limited before it is compared with the pitch: 99 becomes 96, which is the pitch
  // of that note, so no slide is left.
  const Case cases[]{{60, 64, 64}, {60, std::nullopt, std::nullopt}, {60, 60, std::nullopt},
                     {60, 200, 96},  {96, 99, std::nullopt},            {40, -7, 36}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pitch << " to " << c.target.value_or(-1));
    // The note starts with a slide of 50, so a result without one shows that the old slide was
    // cleared.
    Note n = note(c.pitch, 0, 1, 50);
    slideTo(n, c.target);
    EXPECT_EQ(n.slide, c.slide);
  }
}

}  // namespace
}  // namespace varkoon
