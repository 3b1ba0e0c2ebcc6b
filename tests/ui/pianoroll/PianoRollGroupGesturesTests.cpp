// Gestures on several notes: Shift+click, the rubber band, group moves and
// group resizes, with every point taken from the canvas's own geometry.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

#include "ui/pianoroll/PianoRollCanvas.hpp"
#include "ui/pianoroll/support/PianoRollFixture.hpp"
#include "ui/widgets/Palette.hpp"
#include "ui/widgets/support/WidgetProbe.hpp"

namespace varkoon {
namespace {

using testkit::makeNote;
using Selection = ProjectViewModel::Selection;
using Shape = std::tuple<int64_t, int64_t, int64_t>;  // pitch, start, length

// Holds the song and the helpers that turn note indices into points. The helpers read the current
// notes and geometry at each call, so a point taken before a drag keeps the old place while a
// later call follows the edited note. They need open() first, as the canvas is null until then.
class GroupGesturesTest : public testkit::PianoRollFixture {
 protected:
  // Quarter grid, four bars. Pulse 1: three notes; noise: two drums.
  static Project song() {
    Project project;
    project.grid = GridDivision::quarter;
    project.channels[0].notesToEdit(0) = {makeNote(60, 8, 4), makeNote(64, 16, 4), makeNote(67, 24, 8)};
    project.channels[3].notesToEdit(0) = {makeNote(1, 8, 4), makeNote(2, 16, 4)};
    return project;
  }
  GroupGesturesTest() : PianoRollFixture(song()) {}

  void open(size_t channel = 0) {
    // The drum channel gets 400 points of height and the melodic ones 600, the same panes as in
    // the single-note tests.
    showPane(1066, channel == 3 ? 400 : 600, channel);
    canvas = view->canvas();
  }

  PianoRollGeometry g() const { return canvas->layout(); }
  // at() throws on an index past the end, so a note that went missing fails the test instead of
  // reading stray memory.
  const Note& note(size_t i) const { return vm.editedNotes().at(i); }
  QPointF body(size_t i) const { return g().noteRect(note(i)).center(); }
  // One point inside the right edge, where a press takes the resize strip and not the body.
  QPointF handle(size_t i) const {
    const QRectF r = g().noteRect(note(i));
    return {r.right() - 1, r.center().y()};
  }
  // A point `columns` ticks right and `rows` rows down from `from`.
  QPointF by(QPointF from, double columns, double rows) const {
    return from + QPointF(columns * g().cellWidth, rows * g().rowHeight);
  }
  // Selections hold ids, not indices, so the returned set stays comparable after the notes have
  // moved.
  Selection select(std::initializer_list<size_t> indices) {
    Selection s;
    for (const size_t i : indices) s.insert(note(i).id);
    vm.setSelection(s);
    return s;
  }
  // Leaves the ids out and keeps the list's order, so expected tables can be written as plain
  // numbers.
  std::vector<Shape> shapes() const {
    std::vector<Shape> out;
    for (const Note& n : vm.editedNotes()) out.emplace_back(n.pitch, n.start, n.length);
    return out;
  }

  PianoRollCanvas* canvas = nullptr;
};

// The clicks take the selection from {0} to {0, 1}, then {1}, then nothing, which covers adding,
// removing and removing the last one.
TEST_F(GroupGesturesTest, ShiftClickTakesANoteInOrOutAndEditsNothing) {
  open();
  select({0});
  const Project before = vm.project();
  testkit::click(*canvas, body(1), Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_EQ(vm.selection(), (Selection{note(0).id, note(1).id}));
  testkit::click(*canvas, body(0), Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_EQ(vm.selection(), Selection{note(1).id});
  testkit::click(*canvas, body(1), Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_TRUE(vm.selection().empty());
  EXPECT_EQ(vm.project(), before);
  EXPECT_FALSE(vm.canUndo());
  EXPECT_FALSE(canvas->gestures().drag());
}

// Shift+drag replaces the selection with the band's notes, Ctrl+Shift+drag
// adds them to it; the band shrinking gives back what it started from.
TEST_F(GroupGesturesTest, ARubberBandSelectsTheNotesItMeetsAndIsDrawnWhileHeld) {
  const struct {
    const char* name;
    Qt::KeyboardModifiers modifiers;
    bool adds;
  } cases[] = {{"Shift replaces", Qt::ShiftModifier, false},
               {"Ctrl+Shift adds", Qt::ShiftModifier | Qt::ControlModifier, true}};
  open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The first note lies outside the band, so it tells the modes apart: Shift drops it,
    // Ctrl+Shift keeps it.
    select({0});
    const Project before = vm.project();
    // From an empty cell above and left of the second note to just inside the
    // top of its row, across the third note. The band starts on a whole pixel,
    // so its border covers whole pixels.
    const QPointF from(std::ceil(g().x(14)) + 1, std::ceil(g().rowTop(g().rowOfPitch(70))) + 2);
    // The band reaches only two points into the second note's row and two ticks into the third
    // note, so touching a note is enough to select it.
    const QPointF to(g().x(26), g().rowTop(g().rowOfPitch(64)) + 2);
    const QPointF inside(g().x(15), g().rowTop(g().rowOfPitch(69)) + 5);  // an empty cell in the band
    // Taken before the press, as the ground against which the band's translucent fill is measured.
    const QImage plain = canvas->grab().toImage();
    const Selection started = c.adds ? Selection{note(0).id} : Selection{};

    testkit::press(*canvas, from, Qt::LeftButton, c.modifiers);
    testkit::moveHeld(*canvas, to, Qt::LeftButton, c.modifiers);
    Selection met = started;
    met.insert({note(1).id, note(2).id});
    EXPECT_EQ(vm.selection(), met);
    const QImage banded = canvas->grab().toImage();
    const QColor accent = Palette::accent(ChannelKind::pulse1);
    EXPECT_TRUE(testkit::near(banded.pixelColor(inside.toPoint()),
                              testkit::over(plain.pixelColor(inside.toPoint()), accent, 0.15)));
    EXPECT_TRUE(testkit::near(banded.pixelColor(QPointF(from.x(), inside.y()).toPoint()), accent))
        << "a 1-point border in the accent";

    // One cell from the start, the band ends near tick 15, before the second note at 16, and
    // several rows above it, so it meets nothing.
    testkit::moveHeld(*canvas, by(from, 1, 1), Qt::LeftButton, c.modifiers);
    EXPECT_EQ(vm.selection(), started) << "the band shrinks back: what it started with";
    testkit::release(*canvas, by(from, 1, 1), Qt::LeftButton, c.modifiers);
    EXPECT_FALSE(canvas->gestures().band());
    EXPECT_EQ(vm.project(), before) << "no note added or deleted";
    EXPECT_FALSE(vm.canUndo());
  }
}

TEST_F(GroupGesturesTest, DraggingASelectedNoteMovesTheGroupByOneClampedOffset) {
  open();
  const Selection group = select({0, 1});
  const QPointF press = body(1);
  // One offset serves both notes and stops as soon as either would leave the range. Far right, the
  // second note ends at 20 and can go 44 ticks, so the starts become 52 and 60. Far down, the
  // first can drop 24 from 60 to 36, so the second stops at 40. 1.4 columns round back to no
  // shift.
  const struct {
    const char* name;
    QPointF to;
    std::vector<Shape> notes;
  } cases[] = {
      {"a step right, two rows up", by(press, 4, -2), {{62, 12, 4}, {66, 20, 4}, {67, 24, 8}}},
      {"snapped as the pressed note", by(press, 1.4, 0), {{60, 8, 4}, {64, 16, 4}, {67, 24, 8}}},
      {"far left: stops at the first tick", by(press, -40, 0), {{60, 0, 4}, {64, 8, 4}, {67, 24, 8}}},
      {"far right: stops at the end", by(press, 80, 0), {{60, 52, 4}, {64, 60, 4}, {67, 24, 8}}},
      {"far up: stops at the top pitch", by(press, 0, -80), {{92, 8, 4}, {96, 16, 4}, {67, 24, 8}}},
      {"far down: stops at the bottom", by(press, 0, 80), {{36, 8, 4}, {40, 16, 4}, {67, 24, 8}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Project before = vm.project();
    testkit::press(*canvas, press);
    EXPECT_EQ(vm.selection(), group) << "the selection stays";
    // A detour that changes the notes first. It shows that the final place depends only on the
    // press and the last point, and it gives the case that ends with no shift its one undo step.
    testkit::moveHeld(*canvas, by(press, 2, 3));
    testkit::moveHeld(*canvas, c.to);
    EXPECT_EQ(shapes(), c.notes);
    testkit::release(*canvas, c.to);
    EXPECT_EQ(vm.undoStack().size(), 1u) << "one step for the whole drag";
    vm.undo();
    EXPECT_EQ(vm.project(), before);
  }
}

TEST_F(GroupGesturesTest, DrumGroupsStayWithinTheFourDrums) {
  open(3);
  select({0, 1});
  const QPointF press = body(0);
  testkit::press(*canvas, press);
  // Drum numbers grow downwards. Drum 1 can rise by one row only, so the pair stops at 0 and 1;
  // going down, drum 2 reaches 3 first, so the pair stops at 2 and 3.
  testkit::moveHeld(*canvas, by(press, 0, -5));
  EXPECT_EQ(shapes(), (std::vector<Shape>{{0, 8, 4}, {1, 16, 4}}));
  testkit::moveHeld(*canvas, by(press, 0, 5));
  EXPECT_EQ(shapes(), (std::vector<Shape>{{2, 8, 4}, {3, 16, 4}}));
  testkit::release(*canvas, by(press, 0, 5));
}

TEST_F(GroupGesturesTest, DraggingASelectedNotesEdgeResizesEachByTheSameAmount) {
  open();
  select({0, 1, 2});
  const QPointF press = handle(0);
  ASSERT_EQ(canvas->gestures().drag(), std::nullopt);
  testkit::press(*canvas, press);
  ASSERT_TRUE(canvas->gestures().drag());
  ASSERT_EQ(canvas->gestures().drag()->kind, PianoRollGestures::ActiveDrag::Kind::resize);
  testkit::moveHeld(*canvas, {g().x(16), press.y()});  // the first note eight ticks long: four more
  EXPECT_EQ(shapes(), (std::vector<Shape>{{60, 8, 8}, {64, 16, 8}, {67, 24, 12}}));
  // The pressed note becomes 60 - 8 = 52 long, 48 more than at the press. The others would grow by
  // 48 too, but are cut to 64 - 16 = 48 and 64 - 24 = 40.
  testkit::moveHeld(*canvas, {g().x(60), press.y()});  // each stops at the end
  EXPECT_EQ(shapes(), (std::vector<Shape>{{60, 8, 52}, {64, 16, 48}, {67, 24, 40}}));
  testkit::release(*canvas, {g().x(60), press.y()});
  EXPECT_EQ(vm.undoStack().size(), 1u);
  vm.undo();

  // Taken after the undo, so it is the edge of the note at its original length, at tick 32.
  const QPointF last = handle(2);  // eight ticks long
  testkit::press(*canvas, last);
  testkit::moveHeld(*canvas, {g().x(0), last.y()});  // four shorter, but each keeps one step
  EXPECT_EQ(shapes(), (std::vector<Shape>{{60, 8, 4}, {64, 16, 4}, {67, 24, 4}}));
  testkit::release(*canvas, {g().x(0), last.y()});
}

// The press itself replaces the selection with the note under it, so the two notes selected before
// stay where they are.
TEST_F(GroupGesturesTest, APressOnANoteOutsideTheSelectionMovesItAlone) {
  open();
  select({0, 1});
  const QPointF press = body(2);
  testkit::press(*canvas, press);
  testkit::moveHeld(*canvas, by(press, 4, 0));
  testkit::release(*canvas, by(press, 4, 0));
  EXPECT_EQ(vm.selection(), Selection{note(2).id});
  EXPECT_EQ(shapes(), (std::vector<Shape>{{60, 8, 4}, {64, 16, 4}, {67, 28, 8}}));
}

TEST_F(GroupGesturesTest, ThePointerTickIsTheColumnUnderThePointerOverTheGrid) {
  open();
  EXPECT_EQ(canvas->pointerTick(), std::nullopt);
  // A move with no button held is a hover. Column 21 comes back as it is, although the quarter
  // grid would snap it to 20.
  testkit::sendMouse(*canvas, QEvent::MouseMove, {g().x(21) + 1, g().rowTop(10) + 1}, Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(canvas->pointerTick(), 21);
  testkit::unhover(*canvas);
  EXPECT_EQ(canvas->pointerTick(), std::nullopt);
}

}  // namespace
}  // namespace varkoon
