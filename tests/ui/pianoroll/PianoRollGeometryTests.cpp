/*
 * Checks the arithmetic that turns ticks and pitches into points on a piano roll and back, without
 * any widget. Melodic rows are 15 high and run from pitch 96 at the top down to 36, while drum
 * rows count up from 0 at the top and stretch with the pane. Some tests let make derive the sizes
 * from song, pane and zoom; others fill in the struct with round sizes, so results can be worked
 * out by hand.
 */
#include "ui/pianoroll/PianoRollGeometry.hpp"

#include <gtest/gtest.h>

#include "ui/pianoroll/support/PianoRollFixture.hpp"

namespace varkoon {
namespace {

using testkit::makeNote;

// The default of 64 ticks is 4 bars. Cell width is the width of one tick.
PianoRollGeometry melodic(double cellWidth, int64_t totalTicks = 64, int64_t step = 4) {
  return {.isNoise = false, .totalTicks = totalTicks, .gridStep = step, .cellWidth = cellWidth, .rowHeight = 15};
}

TEST(PianoRollGeometry, CellWidthFillsThePaneWithinItsLimits) {
  // The keys take 66 of the pane: (1066 - 66) / 64 = 15.625. A cell is held at 9 or more before
  // the zoom is applied, so zooming out may go below that: 16 bars at 0.6 give 9 × 0.6 = 5.4, and
  // 256 ticks of it 1382.4.
  const struct {
    double paneWidth;
    int64_t bars;
    double zoom;
    double cellWidth;
    double gridWidth;
  } cases[] = {
      {1066, 4, 1, 15.625, 1000},  // exactly the space beside the keys
      {1066, 16, 1, 9, 2304},      // 3.9 per tick is below the minimum
      {1066, 16, 0.6, 5.4, 1382.4},
      {1066, 4, 2, 31.25, 2000},
      {150, 4, 1, 9, 576},  // a narrow pane counts as 200 points
      {266, 1, 1, 12.5, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.paneWidth << " wide, " << c.bars << " bars, zoom " << c.zoom);
    Project project;
    project.bars = c.bars;
    const auto g = PianoRollGeometry::make(project, 0, {c.paneWidth, 600}, c.zoom);
    EXPECT_DOUBLE_EQ(g.cellWidth, c.cellWidth);
    EXPECT_DOUBLE_EQ(g.gridWidth(), c.gridWidth);
    EXPECT_DOUBLE_EQ(g.gridHeight(), 915);
    EXPECT_EQ(g.rowCount(), 61);
  }
}

TEST(PianoRollGeometry, DrumRowsFillThePaneButNeverBelow46) {
  // A quarter of the pane, or 46 if that is more: 150 / 4 is 37.5 and becomes 46, while 184 / 4 is
  // exactly 46.
  const struct {
    double paneHeight;
    double rowHeight;
  } cases[] = {{400, 100}, {150, 46}, {0, 46}, {184, 46}, {600, 150}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.paneHeight);
    const auto g = PianoRollGeometry::make(Project(), 3, {1066, c.paneHeight}, 1);
    EXPECT_TRUE(g.isNoise);
    EXPECT_EQ(g.rowCount(), 4);
    EXPECT_DOUBLE_EQ(g.rowHeight, c.rowHeight);
    EXPECT_DOUBLE_EQ(g.gridHeight(), 4 * c.rowHeight);
  }
  // A height that is not a number gives the minimum instead of spreading through the geometry.
  EXPECT_DOUBLE_EQ(PianoRollGeometry::drumRowHeightFor(std::nan("")), 46);
}

TEST(PianoRollGeometry, NoteRectangleUsesTheLayoutsRowAndAtLeastOneTick) {
  const auto g = melodic(10);
  // Pitch 72 is row 96 - 72 = 24, so y is 24 × 15 = 360; tick 4 is at x = 40. The note of length 0
  // below it still gets the width of one tick.
  EXPECT_EQ(g.noteRect(makeNote(72, 4, 2)), QRectF(40, 360, 20, 15));
  EXPECT_EQ(g.noteRect(makeNote(96, 0, 0)), QRectF(0, 0, 10, 15));
  const PianoRollGeometry drums{.isNoise = true, .totalTicks = 64, .gridStep = 4, .cellWidth = 10, .rowHeight = 100};
  EXPECT_EQ(drums.noteRect(makeNote(2, 1, 3)), QRectF(10, 200, 30, 100));
  EXPECT_EQ(drums.pitchOfRow(3), 3);
  EXPECT_EQ(g.pitchOfRow(24), 72);
}

TEST(PianoRollGeometry, ARollOpensOnItsNotesOrOnItsChannelsUsualOctave) {
  // The bass line opens on 41, which is none of its notes but lies between its lowest, 36, and its
  // highest, 47.
  const struct {
    const char* name;
    ChannelKind kind;
    std::vector<Note> notes;
    int64_t pitch;
  } cases[] = {
      {"empty pulse", ChannelKind::pulse1, {}, 72},
      {"empty wave: the bass", ChannelKind::wave, {}, 60},
      {"empty noise", ChannelKind::noise, {}, 0},
      {"a bass line", ChannelKind::wave, {makeNote(40, 0, 4), makeNote(47, 4, 4), makeNote(36, 8, 4)}, 41},
      {"one high note", ChannelKind::pulse2, {makeNote(90, 0, 4)}, 90},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PianoRollGeometry::openingPitch(c.kind, c.notes), c.pitch);
  }
}

// The row's middle at the view's middle, as far as the grid lets it scroll.
TEST(PianoRollGeometry, CentringARowStaysWithinTheScrollableRange) {
  const auto g = melodic(10);  // 61 rows of 15: 915 high
  EXPECT_DOUBLE_EQ(g.centredOffset(72, 500), 117.5);  // row 24: 367.5 - 250
  // 367.5 - 450 would be negative, so the offset stops at 0.
  EXPECT_DOUBLE_EQ(g.centredOffset(72, 900), 0);
  EXPECT_DOUBLE_EQ(g.centredOffset(72, 100), 317.5);
  // The row's middle at 907.5 would ask for 707.5, but the grid can only scroll by 915 - 400 =
  // 515.
  EXPECT_DOUBLE_EQ(g.centredOffset(36, 400), 515) << "the lowest row, at the bottom";
  EXPECT_DOUBLE_EQ(g.centredOffset(96, 400), 0);
  const PianoRollGeometry drums{.isNoise = true, .totalTicks = 64, .gridStep = 4, .cellWidth = 10, .rowHeight = 100};
  EXPECT_DOUBLE_EQ(drums.centredOffset(0, 400), 0) << "the drum rows fit";
}

// The area of a change holds every note rectangle inside its ranges, in
// either layout (pitches run up the melodic rows and down the drum rows).
TEST(PianoRollGeometry, NoteAreaHoldsTheRectanglesOfItsRanges) {
  const auto g = melodic(10);
  // The end tick is exclusive and both pitches are inclusive: ticks 4 to 6 hold a note of length
  // 2.
  EXPECT_EQ(g.noteArea(4, 6, 72, 72), g.noteRect(makeNote(72, 4, 2)));
  EXPECT_EQ(g.noteArea(4, 10, 70, 72), g.noteRect(makeNote(72, 4, 6)).united(g.noteRect(makeNote(70, 4, 6))));
  const PianoRollGeometry drums{.isNoise = true, .totalTicks = 64, .gridStep = 4, .cellWidth = 10, .rowHeight = 100};
  EXPECT_EQ(drums.noteArea(0, 1, 1, 3), drums.noteRect(makeNote(1, 0, 1)).united(drums.noteRect(makeNote(3, 0, 1))));
}

TEST(PianoRollGeometry, HitTestIsHalfOpenOnTheFullRectangle) {
  const auto g = melodic(10);
  // The note covers x from 40 to 60 and y from 360 to 375. Its left and top edges belong to it,
  // its right and bottom edges don't, so two notes that touch never both claim a point.
  const std::vector<Note> notes{makeNote(72, 4, 2)};
  const struct {
    QPointF point;
    bool hits;
  } cases[] = {{{40, 360}, true},   {{59.9, 367}, true}, {{60, 367}, false}, {{39.9, 367}, false},
               {{50, 374.9}, true}, {{50, 375}, false}, {{50, 359.9}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.point.x() << ", " << c.point.y());
    EXPECT_EQ(g.noteAt(notes, c.point).has_value(), c.hits);
  }
}

TEST(PianoRollGeometry, OverlappingNotesTheLaterOneWins) {
  const auto g = melodic(10);
  const std::vector<Note> notes{makeNote(72, 0, 8), makeNote(72, 4, 8)};
  // x = 50 is tick 5, which both notes cover; x = 20 is tick 2, before the second one starts.
  EXPECT_EQ(g.noteAt(notes, {50, 365})->id, notes[1].id);
  EXPECT_EQ(g.noteAt(notes, {20, 365})->id, notes[0].id);
}

TEST(PianoRollGeometry, ResizeZoneIsAtMostSevenPoints) {
  // The zone is 0.35 of a cell up to the limit of 7: 9 gives 3.15, 20 reaches 7 exactly, and 30
  // would give 10.5.
  const struct {
    double cellWidth;
    double zone;
  } cases[] = {{15.625, 5.46875}, {30, 7}, {9, 3.15}, {20, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cellWidth);
    EXPECT_DOUBLE_EQ(melodic(c.cellWidth).resizeZone(), c.zone);
  }
  const auto g = melodic(9);
  const Note oneTick = makeNote(60, 0, 1);
  // The note is 9 wide, so its zone starts at 9 - 3.15 = 5.85, between the two points tried.
  EXPECT_TRUE(g.inResizeZone(oneTick, {5.86, 545}));
  EXPECT_FALSE(g.inResizeZone(oneTick, {5.84, 545}));
}

TEST(PianoRollGeometry, SnapRoundsHalvesAwayFromZero) {
  // With a step of 4, tick 10 is 2.5 steps and goes to 12, and -2 is half a step below zero and
  // goes to -4. Rounding halves to even would give 8 and 0.
  const struct {
    int64_t step;
    int64_t tick;
    int64_t snapped;
  } cases[] = {{4, 5, 4}, {4, 6, 8}, {4, 10, 12}, {4, -2, -4}, {4, 9, 8}, {2, 3, 4}, {1, 7, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.tick << " on " << c.step);
    EXPECT_EQ(melodic(10, 64, c.step).snap(c.tick), c.snapped);
  }
}

TEST(PianoRollGeometry, RowsAndColumnsFloorThePoint) {
  const auto g = melodic(15.625);
  EXPECT_EQ(g.rowAt(370), 24);
  EXPECT_EQ(g.columnAt(100), 6);
  // A point above the grid gives -1; cutting off the fraction would wrongly give row 0.
  EXPECT_EQ(g.rowAt(-0.1), -1);
  // One past the last column, 63: the result is not clamped, so a caller has to check the range.
  EXPECT_EQ(g.columnAt(1000), 64);
}

TEST(PianoRollGeometry, BandsAndLabelRowsFollowTheLayout) {
  const auto keys = melodic(10);
  for (int row = 0; row < 61; ++row) {
    SCOPED_TRACE(row);
    // Row 0 is pitch 96, a C, so the remainder by 12 is 0 for each C; the five values below are
    // the black keys.
    const int64_t pitchClass = (96 - row) % 12;
    const bool black = pitchClass == 1 || pitchClass == 3 || pitchClass == 6 || pitchClass == 8 || pitchClass == 10;
    EXPECT_EQ(keys.isBandRow(row), black);
    EXPECT_EQ(keys.isLabelRow(row), pitchClass == 0);
  }
  const PianoRollGeometry drums{.isNoise = true, .rowHeight = 46};
  // The drum layout has no black keys, so every second row is banded, starting with row 1.
  EXPECT_EQ((std::vector{drums.isBandRow(0), drums.isBandRow(1), drums.isBandRow(2), drums.isBandRow(3)}),
            (std::vector{false, true, false, true}));
  EXPECT_TRUE(drums.isLabelRow(0));
  EXPECT_FALSE(drums.isLabelRow(1));
}

}  // namespace
}  // namespace varkoon
