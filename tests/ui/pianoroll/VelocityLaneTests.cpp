/*
 * Checks the lane that draws each note's velocity as a bar. The geometry test works on plain
 * numbers without a widget. The others attach a real lane to a shown piano roll, then read the
 * outcome of edits and drags from rendered pixels or from the view model's notes, selection and
 * undo stack. Pointer positions are worked out from the lane's own layout, so they follow a change
 * in the bars' size. The selected channel decides which notes the lane and the note helper see.
 */
#include "ui/pianoroll/VelocityLane.hpp"

#include <gtest/gtest.h>

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include "ui/pianoroll/support/PianoRollFixture.hpp"
#include "ui/widgets/Palette.hpp"
#include "ui/widgets/support/WidgetProbe.hpp"
#include "viewmodel/editing/NoteEffects.hpp"

namespace varkoon {
namespace {

using testkit::makeNote;
using testkit::near;

// makeNote leaves the velocity at its default, so tests that depend on it set it here, 0 being a
// silent note.
Note loud(int64_t pitch, int64_t start, int64_t length, int64_t velocity) {
  Note note = makeNote(pitch, start, length);
  note.velocity = velocity;
  return note;
}

TEST(VelocityLaneGeometry, BarsAndPointsAgree) {
  const PianoRollGeometry roll{.totalTicks = 64, .cellWidth = 16};
  const VelocityLaneGeometry g{.roll = roll, .scrolled = 32};
  // Each velocity goes to a bar and back, so a rounding slip at a single step shows.
  for (int64_t velocity = 0; velocity <= Note::velocityMax; ++velocity) {
    SCOPED_TRACE(velocity);
    const QRectF bar = g.barRect(loud(60, 4, 2, velocity));
    EXPECT_EQ(g.velocityAt(bar.top()), velocity);
    EXPECT_DOUBLE_EQ(bar.bottom(), g.height - VelocityLaneGeometry::padding);
    EXPECT_GT(bar.height(), 0) << "a silent note still shows";
  }
  // Heights outside the lane clamp to the nearest end of the range, so a drag may leave the lane.
  EXPECT_EQ(g.velocityAt(-50), Note::velocityMax);
  EXPECT_EQ(g.velocityAt(g.height + 50), 0);

  const std::vector<Note> notes{loud(60, 4, 1, 3), loud(64, 4, 8, 9), loud(67, 20, 2, 9)};
  // Tick 4 lies 4 * 16 = 64 points into the grid, and 32 of them are scrolled away: 32 points
  // right of the keys.
  const double left = PianoRollGeometry::keyWidth + 4 * 16 - 32;
  EXPECT_EQ(g.barRect(notes[0]).left(), left) << "the lane scrolls with the roll";
  EXPECT_EQ(g.barRect(notes[1]).width(), VelocityLaneGeometry::maxBarWidth) << "a long note keeps a slim bar";
  // Notes 0 and 1 both start at tick 4, so their bars overlap here; the later one in the list
  // wins.
  EXPECT_EQ(g.noteAt(notes, {left + 1, 2}), notes[1]) << "the one drawn on top";
  EXPECT_EQ(g.noteAt(notes, {left - 1, 40}), std::nullopt);
  EXPECT_EQ(g.noteAt(notes, {left + VelocityLaneGeometry::maxBarWidth + 1, 40}), std::nullopt);
}

// Pane 1066 wide at 4 bars: 15.625 points per tick.
class VelocityLaneTest : public testkit::PianoRollFixture {
 protected:
  // The pane comes first: showPane creates the view that the lane is built on.
  VelocityLaneTest() : PianoRollFixture(song()) {
    showPane(1066, 600);
    lane = std::make_unique<VelocityLane>(vm, *view);
    lane->resize(1066, lane->height());
    lane->show();
  }

  // Static, as it runs to feed the base class before this fixture's own members exist.
  static Project song() {
    Project project;
    project.channels[0].notesToEdit(0) = {loud(72, 2, 2, 15), loud(60, 20, 4, 10), loud(64, 40, 4, 5)};
    project.channels[3].notesToEdit(0) = {loud(1, 8, 2, 7)};
    return project;
  }

  // Looked up afresh on each call, so it tells the state after the latest edit, and of whichever
  // channel is selected.
  const Note& note(size_t i) const { return vm.editedNotes().at(i); }
  QPointF barTop(size_t i) const {
    const QRectF bar = lane->layout().barRect(note(i));
    return {bar.center().x(), bar.top() + 0.5};
  }
  double yOf(int64_t velocity) const { return lane->layout().barRect(loud(60, 0, 1, velocity)).top(); }
  // Needs at least one velocity, since the release reads the last. The start point is taken once,
  // before the press, because the bar's top moves during the drag.
  void dragTo(size_t i, std::initializer_list<int64_t> velocities) {
    const QPointF from = barTop(i);
    testkit::press(*lane, from);
    for (const int64_t v : velocities) testkit::moveHeld(*lane, {from.x(), yOf(v)});
    testkit::release(*lane, {from.x(), yOf(*(velocities.end() - 1))});
  }

  // Destroyed before the base class's view and view model, which it was built on.
  std::unique_ptr<VelocityLane> lane;
};

TEST_F(VelocityLaneTest, EachNoteShowsAsABarAsTallAsItsVelocityInTheChannelsColour) {
  vm.setSelection({note(1).id});
  const QImage image = testkit::renderWidget(*lane);
  const QColor accent = Palette::accent(ChannelKind::pulse1);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const QRectF bar = lane->layout().barRect(note(i));
    EXPECT_TRUE(near(testkit::colorAt(image, bar.center() + QPointF(0, bar.height() / 4)), accent));
    EXPECT_TRUE(near(testkit::colorAt(image, {bar.center().x(), bar.top() - 2}), Palette::well));
  }
  EXPECT_TRUE(near(testkit::colorAt(image, lane->layout().barRect(note(1)).topLeft() + QPointF(0.5, 0.5)),
                   Palette::text))
      << "the selected note's ring";
  vm.setSelectedChannelIndex(3);
  const QImage drums = testkit::renderWidget(*lane);
  // With channel 3 selected, note(0) is that channel's only note.
  EXPECT_TRUE(near(testkit::colorAt(drums, lane->layout().barRect(note(0)).center()), Palette::accent(ChannelKind::noise)));
}

// What an edit repaints, painted over the picture before it, gives the
// picture a full paint gives after it.
TEST_F(VelocityLaneTest, AnEditRepaintsWhatAFullPaintWouldChange) {
  view->horizontalScrollArea()->horizontalScrollBar()->setValue(0);
  const struct {
    const char* name;
    std::function<void()> edit;
  } cases[] = {
      {"a softer note", [&] { vm.beginEdit().updateNotes(withVelocityShifted(std::vector{note(2)}, -4)); }},
      {"a moved note", [&] { vm.beginEdit().updateNote(note(0).id, std::nullopt, 30, std::nullopt); }},
      {"a shortened note", [&] { vm.beginEdit().updateNote(note(1).id, std::nullopt, std::nullopt, 1); }},
      {"a deleted note", [&] { vm.deleteNote(note(0).id); }},
  };
  // The cases share one view model, so each starts from what the one before left.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QImage before = testkit::renderWidget(*lane);
    c.edit();
    const QRect area = lane->areaOf(vm.noteChange());
    // QWidget::render takes an empty region as the whole widget, so an empty area would let the
    // comparison pass for nothing.
    ASSERT_FALSE(area.isEmpty());
    QPainter painter(&before);
    lane->render(&painter, area.topLeft(), QRegion(area));
    painter.end();
    EXPECT_TRUE(testkit::samePixels(before, testkit::renderWidget(*lane)));
  }
}

TEST_F(VelocityLaneTest, DraggingASelectedBarMovesTheSelectionTogetherInOneStep) {
  vm.setSelection({note(0).id, note(1).id});
  // The press is at 10. Going to 15 asks for +5, which note 0, already at 15, cannot take; going
  // on to 8 makes it -2 from the press, so note 0 ends at 15 - 2 = 13. Counting from the clamp
  // would give 15 - 7 = 8.
  dragTo(1, {15, 8});
  EXPECT_EQ(note(1).velocity, 8);
  EXPECT_EQ(note(0).velocity, 13) << "moved from where it was at the press, not from its clamp";
  EXPECT_EQ(note(2).velocity, 5);
  EXPECT_EQ(vm.undoStack().size(), 1u);
  EXPECT_FALSE(lane->isStroking());
  vm.undo();
  EXPECT_EQ(std::tuple(note(0).velocity, note(1).velocity), std::tuple(15, 10));
}

TEST_F(VelocityLaneTest, DraggingAnotherBarSelectsItAndChangesOnlyIt) {
  vm.setSelection({note(0).id, note(1).id});
  dragTo(2, {0});
  EXPECT_EQ(vm.selection(), ProjectViewModel::Selection{note(2).id});
  EXPECT_EQ(note(2).velocity, 0);
  EXPECT_EQ(std::tuple(note(0).velocity, note(1).velocity), std::tuple(15, 10));
  // Beside every bar a press does nothing.
  testkit::press(*lane, {lane->layout().x(30), yOf(3)});
  EXPECT_FALSE(lane->isStroking());
  EXPECT_EQ(vm.undoStack().size(), 1u);
}

}  // namespace
}  // namespace varkoon
