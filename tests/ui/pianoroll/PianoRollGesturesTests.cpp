/*
 * Drives the piano roll canvas with synthetic presses, held moves and releases, then checks the
 * notes, selection, undo steps and sound that result. Each test must call open() before it touches
 * the canvas, since that builds the pane whose geometry turns points into ticks and rows. The
 * input goes to the canvas, and the outcome is read back from the view model and from the canvas's
 * gesture state. With 64 ticks across 1000 points and pitch 96 in the top row, the point (100,
 * 370) is tick 6, row 24, pitch 72. Later fixtures add a prepared song on a quarter grid, then
 * helpers that listen to the audio device.
 */
#include "ui/pianoroll/PianoRollGestures.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <tuple>

#include "ui/pianoroll/PianoRollCanvas.hpp"
#include "ui/pianoroll/support/PianoRollFixture.hpp"
#include "ui/widgets/support/WidgetProbe.hpp"

namespace varkoon {
namespace {

using testkit::makeNote;

// Pane 1066 × 600 at 4 bars: 15.625 points per tick, rows of 15.
class PianoRollGesturesTest : public testkit::PianoRollFixture {
 protected:
  explicit PianoRollGesturesTest(Project project = Project()) : PianoRollFixture(std::move(project)) {}

  void open(size_t channel = 0, int height = 600) {
    // The canvas pointer is fetched anew on each call, so a test may open a second pane with
    // another channel or height and go on using the same member.
    showPane(1066, height, channel);
    canvas = view->canvas();
  }

  // Press, move through the points, release.
  void drag(QPointF from, std::initializer_list<QPointF> through) {
    testkit::press(*canvas, from);
    for (const QPointF p : through) testkit::moveHeld(*canvas, p);
    // The release lands on the last point moved to, or on the press point when the list is empty,
    // so it adds no movement of its own.
    testkit::release(*canvas, through.size() ? *(through.end() - 1) : from);
  }

  const Channel& channel() const { return vm.selectedChannel(); }

  PianoRollCanvas* canvas = nullptr;
};

// The press both adds the note and starts a resize of it, so adding and stretching share one undo
// step: the stack holds one entry after the press and still one after the release.
TEST_F(PianoRollGesturesTest, PressOnAnEmptyCellAddsANoteAndStretchesIt) {
  open();
  testkit::press(*canvas, {100, 370});
  ASSERT_EQ(channel().pattern(0).notes.size(), 1u);
  const Note added = channel().pattern(0).notes[0];
  EXPECT_EQ(added.pitch, 72);
  EXPECT_EQ(added.start, 6);
  EXPECT_EQ(vm.selection(), ProjectViewModel::Selection{added.id});
  ASSERT_TRUE(canvas->gestures().drag());
  EXPECT_EQ(canvas->gestures().drag()->kind, PianoRollGestures::ActiveDrag::Kind::resize);
  EXPECT_EQ(vm.undoStack().size(), 1u);
  testkit::moveHeld(*canvas, {10 * 15.625, 370});  // column 10: four ticks from 6
  EXPECT_EQ(channel().pattern(0).notes[0].length, 4);
  testkit::release(*canvas, {10 * 15.625, 370});
  EXPECT_FALSE(canvas->gestures().drag());
  EXPECT_EQ(vm.undoStack().size(), 1u);
}

// The press falls in column 9 and the held move reaches column 20, yet the cursor stays at 9: in
// this mode a press starts no drag that could carry it along.
TEST_F(PianoRollGesturesTest, InStepEntryAPressOnAnEmptyCellPlacesTheCursorThere) {
  open();
  vm.liveInput().setStepEntry(true);
  const PianoRollGeometry g = view->layout();
  drag({g.x(9) + g.cellWidth / 2, g.rowTop(g.rowOfPitch(72)) + 1}, {{g.x(20), 370}});
  EXPECT_EQ(vm.liveInput().stepCursor(), 9);
  EXPECT_TRUE(channel().pattern(0).notes.empty()) << "the keys place the notes";
  EXPECT_TRUE(vm.undoStack().empty());
}

TEST_F(PianoRollGesturesTest, AltDragFromANoteToAnotherRowSetsItsSlideTarget) {
  open();
  vm.addNote(72, 6);
  const Note n = vm.editedNotes()[0];
  const auto g = canvas->layout();
  const QPointF on = g.noteRect(n).center();
  const auto rowCentre = [&](int64_t pitch) { return g.rowTop(g.rowOfPitch(pitch)) + g.rowHeight / 2; };
  // The cases build on each other. The note's own row comes last, when the slide to 60 is still
  // set, so dropping there clears something and records a step like the other two.
  const struct {
    int64_t row;
    std::optional<int64_t> slide;
  } cases[] = {{79, 79}, {60, 60}, {72, std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    const size_t steps = vm.undoStack().size();
    testkit::press(*canvas, on, Qt::LeftButton, Qt::AltModifier);
    // 100 points right is more than six columns, so a drag that moved the note would show up as a
    // changed start as well as a changed pitch.
    testkit::moveHeld(*canvas, {on.x() + 100, rowCentre(c.row)}, Qt::LeftButton, Qt::AltModifier);
    EXPECT_TRUE(canvas->gestures().slideDrag());
    testkit::release(*canvas, {on.x() + 100, rowCentre(c.row)}, Qt::LeftButton, Qt::AltModifier);
    EXPECT_FALSE(canvas->gestures().slideDrag());
    EXPECT_EQ(vm.editedNotes()[0].slide, c.slide);
    EXPECT_EQ(std::tuple(vm.editedNotes()[0].pitch, vm.editedNotes()[0].start), std::tuple(72, 6)) << "the note stays";
    EXPECT_EQ(vm.undoStack().size(), steps + 1);
  }
  // On the drums Alt is a plain press: it adds a drum.
  open(3, 400);
  testkit::press(*canvas, {100, 150}, Qt::LeftButton, Qt::AltModifier);
  testkit::release(*canvas, {100, 150}, Qt::LeftButton, Qt::AltModifier);
  EXPECT_EQ(vm.editedNotes().size(), 1u);
}

// x = 1000 divides to column 64, one past the last tick, so the start is held at 63. y = 10 lies
// in row 0, which is pitch 96.
TEST_F(PianoRollGesturesTest, NewNoteStartIsClampedToThePattern) {
  open();
  drag({1000, 10}, {});  // the right edge is column 64
  ASSERT_EQ(channel().pattern(0).notes.size(), 1u);
  EXPECT_EQ(channel().pattern(0).notes[0].start, 63);
  EXPECT_EQ(channel().pattern(0).notes[0].pitch, 96);
}

// The 61 rows of 15 end at 915, so the press is at the first point below them. The move then
// reaches a valid cell with the button still held, and must not start the edit that the press did
// not.
TEST_F(PianoRollGesturesTest, PressBelowTheRowsDoesNothingAndRetriesTheSamePoint) {
  open();
  testkit::press(*canvas, {100, 915});
  testkit::moveHeld(*canvas, {100, 370});
  testkit::release(*canvas, {100, 370});
  EXPECT_TRUE(channel().pattern(0).notes.empty());
  EXPECT_TRUE(vm.undoStack().empty());
}

TEST_F(PianoRollGesturesTest, DrumLayoutPressPicksTheDrumRow) {
  open(3, 400);
  // The press at y = 150 means row 1 only while four rows share the 400 points, so a different row
  // height stops the test here.
  ASSERT_DOUBLE_EQ(canvas->layout().rowHeight, 100);
  drag({100, 150}, {});
  ASSERT_EQ(channel().pattern(0).notes.size(), 1u);
  EXPECT_EQ(channel().pattern(0).notes[0].pitch, 1);
}

class MoveTest : public PianoRollGesturesTest {
 protected:
  // Static because the constructor passes its result to the base class, before this object's own
  // members exist. The quarter grid makes a step four ticks, and both melodic notes start on a
  // step.
  static Project song() {
    Project project;
    project.grid = GridDivision::quarter;
    project.channels[0].notesToEdit(0) = {makeNote(60, 8, 4), makeNote(72, 52, 8)};
    project.channels[3].notesToEdit(0) = {makeNote(1, 8, 4)};
    return project;
  }
  MoveTest() : PianoRollGesturesTest(song()) {}
};

TEST_F(MoveTest, MovesSnapToTheGridAndFollowRows) {
  open();
  const QPointF body(145, 547);  // inside the note at 8 (x 125 to 187.5), pitch 60 (y 540 to 555)
  // Starts go to the nearest multiple of four. 22 points are 1.4 ticks, and 9.4 falls back to 8;
  // 32 points are 2.05 ticks, and 10.05 goes on to 12. 40 points left gives 5.4, hence 4, and 500
  // points left would be before the pattern, hence 0.
  const struct {
    QPointF by;
    int64_t start;
    int64_t pitch;
  } cases[] = {{{22, 0}, 8, 60}, {{32, 0}, 12, 60}, {{0, -15}, 8, 61}, {{-40, 31}, 4, 58}, {{0, 0}, 8, 60},
               {{-500, 0}, 0, 60}};
  // Offsets count from the press, not from the previous move, so returning to the press point
  // restores the note exactly. That also leaves it in place for the next case without an undo.
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.by.x() << ", " << c.by.y());
    testkit::press(*canvas, body);
    testkit::moveHeld(*canvas, body + c.by);
    EXPECT_EQ(channel().pattern(0).notes[0].start, c.start);
    EXPECT_EQ(channel().pattern(0).notes[0].pitch, c.pitch);
    EXPECT_EQ(channel().pattern(0).notes[0].length, 4);
    testkit::moveHeld(*canvas, body);  // back to the press point: back where it was
    EXPECT_EQ(channel().pattern(0).notes[0].start, 8);
    EXPECT_EQ(channel().pattern(0).notes[0].pitch, 60);
    testkit::release(*canvas, body);
  }
}

TEST_F(MoveTest, MovesAreClampedToThePatternAndThePitchRange) {
  open();
  const QPointF body(52 * 15.625 + 20, 24 * 15 + 7);
  // The note is 8 ticks long, so its last possible start is 64 - 8 = 56. Vertical moves keep the
  // press point's x, which leaves the start at 52 while the pitch stops at 96 or 36.
  const struct {
    QPointF to;
    int64_t start;
    int64_t pitch;
  } cases[] = {{{5000, 367}, 56, 72}, {{body.x(), -3000}, 52, 96}, {{body.x(), 3000}, 52, 36}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.to.x() << ", " << c.to.y());
    drag(body, {c.to});
    EXPECT_EQ(channel().pattern(0).notes[1].start, c.start);
    EXPECT_EQ(channel().pattern(0).notes[1].pitch, c.pitch);
    // The next case presses the same point, so the note has to be back under it.
    vm.undo();
  }
}

TEST_F(MoveTest, DrumMovesStopAtKickAndNoise) {
  open(3, 400);
  const QPointF body(145, 150);
  drag(body, {{145, -900}});
  EXPECT_EQ(channel().pattern(0).notes[0].pitch, 0);
  // The first drag left the note in row 0, so this one has to pick it up at y = 50 instead of 150.
  drag({145, 50}, {{145, 900}});
  EXPECT_EQ(channel().pattern(0).notes[0].pitch, 3);
}

TEST_F(MoveTest, ResizeCountsWholeStepsFromTheStart) {
  open();
  const QPointF handle(186, 547);  // within 5.47 of the right edge at 187.5
  // The length is the pointer's column less the start at 8, rounded to whole steps of four. Column
  // 13 gives 5, hence 4; column 14 gives 6, halfway, hence 8. Columns 9 and 2 fall to the minimum
  // of one step, and column 100 is cut to 64 - 8 = 56.
  const struct {
    double column;
    int64_t length;
  } cases[] = {{13, 4}, {14, 8}, {9, 4}, {2, 4}, {40, 32}, {100, 56}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column);
    testkit::press(*canvas, handle);
    ASSERT_EQ(canvas->gestures().drag()->kind, PianoRollGestures::ActiveDrag::Kind::resize);
    // y = 300 is far from the note's row, which shows that a resize ignores vertical movement: the
    // pitch stays 60.
    testkit::moveHeld(*canvas, {c.column * 15.625, 300});
    EXPECT_EQ(channel().pattern(0).notes[0].length, c.length);
    EXPECT_EQ(channel().pattern(0).notes[0].start, 8);
    EXPECT_EQ(channel().pattern(0).notes[0].pitch, 60);
    testkit::release(*canvas, {c.column * 15.625, 300});
    vm.undo();
  }
}

// The note is put at tick 62 with length 2, so only two ticks remain before the end. The pattern's
// end wins over the one-step minimum of four, and the length stays 2.
TEST_F(MoveTest, ResizeNearTheEndIsCutByThePattern) {
  vm.beginEdit().updateNote(vm.project().channels[0].pattern(0).notes[0].id, std::nullopt, 62, 2);
  open();
  drag({64 * 15.625 - 1, 547}, {{1200, 547}});
  EXPECT_EQ(channel().pattern(0).notes[0].length, 2);
}

// Selecting is not an edit: only the first move that changes the note
// records the drag's one undo step.
TEST_F(MoveTest, APressSelectsWithoutAnUndoStepAndTheFirstMoveRecordsOne) {
  open();
  const Note first = channel().pattern(0).notes[0];
  // The other note is selected first, so the press has a visible effect on the selection even
  // though it edits nothing.
  vm.setSelection({channel().pattern(0).notes[1].id});
  const PianoRollGeometry g = canvas->layout();
  const QPointF middle = g.noteRect(first).center();
  const QPointF sameCell = middle + QPointF(g.cellWidth / 4, g.rowHeight / 4);
  // Two cells are half a grid step, which rounds up: 8 + 2 goes to 12. The last point, four cells
  // on, gives 12 again.
  const QPointF twoCellsOn = middle + QPointF(2 * g.cellWidth, 0);
  drag(middle, {sameCell});
  EXPECT_EQ(vm.selection(), ProjectViewModel::Selection{first.id});
  EXPECT_TRUE(vm.undoStack().empty());
  EXPECT_FALSE(vm.hasUnsavedChanges());

  const Project before = vm.project();
  drag(middle, {sameCell, twoCellsOn, twoCellsOn + QPointF(2 * g.cellWidth, 0)});
  EXPECT_EQ(channel().pattern(0).notes[0].start, first.start + 4);
  ASSERT_EQ(vm.undoStack().size(), 1u);
  // An undo entry is a whole project as it stood before the edit, so it can be compared directly
  // with the copy taken before the drag.
  EXPECT_EQ(vm.undoStack().back(), before);
  vm.undo();
  EXPECT_EQ(vm.project(), before) << "one undo takes the whole drag back";
}

TEST_F(MoveTest, RightClickAndControlClickDeleteTheNoteUnderThePointer) {
  open();
  const Note second = channel().pattern(0).notes[1];
  vm.setSelection({second.id});
  testkit::click(*canvas, {145, 547}, Qt::RightButton);
  ASSERT_EQ(channel().pattern(0).notes.size(), 1u);
  EXPECT_EQ(channel().pattern(0).notes[0].id, second.id);
  EXPECT_EQ(vm.selection(), ProjectViewModel::Selection{second.id});  // untouched by a right click
  // With the first note gone, this point still lies on the remaining one, at tick 53 in the row of
  // pitch 72. Control turns the left press into a delete, so no drag is left behind.
  testkit::click(*canvas, {52 * 15.625 + 20, 367}, Qt::LeftButton, Qt::ControlModifier);
  EXPECT_TRUE(channel().pattern(0).notes.empty());
  EXPECT_FALSE(canvas->gestures().drag());
  EXPECT_EQ(vm.undoStack().size(), 2u);
}

TEST_F(MoveTest, RightClickOnEmptySpaceDoesNothing) {
  open();
  const Project before = vm.project();
  testkit::click(*canvas, {400, 100}, Qt::RightButton);
  // A plain left press here would add a note; with Control held it must not.
  testkit::click(*canvas, {400, 100}, Qt::LeftButton, Qt::ControlModifier);
  EXPECT_EQ(vm.project(), before);
  EXPECT_TRUE(vm.undoStack().empty());
}

// Both notes cover the pressed point. The one later in the list wins, which matches the painting
// order, where later notes lie on top.
TEST_F(MoveTest, OverlappingNotesTheLaterOneIsPressed) {
  vm.addNote(60, 10);  // grid quarter: tick 8, the same place as the first note
  open();
  const Uuid later = channel().pattern(0).notes.back().id;
  drag({140, 547}, {});
  EXPECT_EQ(vm.selection(), ProjectViewModel::Selection{later});
}

TEST_F(MoveTest, ANoteThatVanishesMidDragEndsTheDragQuietly) {
  open();
  testkit::press(*canvas, {145, 547});
  vm.undo();  // nothing to undo but the press's own step: the note is unchanged
  // The drag is still active when its note goes, so the next move has nothing to act on and must
  // leave the project as it is. The release still ends the drag.
  vm.deleteNote(channel().pattern(0).notes[0].id);
  const Project after = vm.project();
  testkit::moveHeld(*canvas, {300, 547});
  EXPECT_EQ(vm.project(), after);
  testkit::release(*canvas, {300, 547});
  EXPECT_FALSE(canvas->gestures().drag());
}

// Audition while editing: what the gestures make the device play.
class GestureAuditionTest : public MoveTest {
 protected:
  // The centre of the cell at `tick` in the row of `pitch`.
  QPointF cell(int64_t tick, int64_t pitch) const {
    const PianoRollGeometry g = canvas->layout();
    return {g.x(tick) + g.cellWidth / 2, g.rowTop(g.rowOfPitch(pitch)) + g.rowHeight / 2};
  }
  // Ten points left of the centre keeps the press well clear of the resize strip at the right
  // edge.
  QPointF bodyOf(const Note& n) const { return canvas->layout().noteRect(n).center() - QPointF(10, 0); }
  QPointF handleOf(const Note& n) const {
    const QRectF r = canvas->layout().noteRect(n);
    return {r.right() - 1, r.center().y()};
  }

  // A held tone that has reached its sustain (0.72 of the channel's level)
  // has not been struck again: a new press attacks to full level.
  bool restruck(const std::vector<float>& heard) const {
    // The 0.8 threshold lies between sustain and full level. At volume 15 the level is 0.22: a
    // held tone sits near 0.158, below the limit of 0.176, while a fresh attack passes it.
    const float level = static_cast<float>(channel().volume) / 15.0f * 0.22f;
    return peakOf(heard) > 0.8f * level;
  }
};

TEST_F(GestureAuditionTest, APressSoundsItsPitchUntilTheButtonIsLetGo) {
  open();
  const struct {
    const char* name;
    QPointF at;
    int64_t pitch;
  } cases[] = {
      {"an empty cell", cell(30, 67), 67},
      {"a note's body", bodyOf(channel().pattern(0).notes[0]), 60},
      {"a note's resize handle", handleOf(channel().pattern(0).notes[1]), 72},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QPointF at = c.at;
    testkit::press(*canvas, at);
    const auto held = listen(20);
    EXPECT_EQ(testkit::firstSound(held), 0u);
    EXPECT_TRUE(tonePitch(held, c.pitch));
    testkit::release(*canvas, at);
    const auto after = listen(10);
    // The tail may last 0.03 seconds, which is 1323 samples at 44100 a second, plus one.
    EXPECT_LE(testkit::endOfSound(after), static_cast<size_t>(0.03 * 44100) + 1) << "released";
    vm.undo();
  }
}

TEST_F(GestureAuditionTest, AMoveSoundsEachNewPitchAndAResizeDoesNotRestrike) {
  open();
  const Note note = channel().pattern(0).notes[0];
  const QPointF body = bodyOf(note);
  testkit::press(*canvas, body);
  (void)listen(40);  // into the sustain
  testkit::moveHeld(*canvas, body + QPointF(canvas->layout().cellWidth * 4, 0));
  EXPECT_FALSE(restruck(listen(20))) << "same pitch, later start";
  // Counted from the press, this takes the start back to 8 and the pitch from 60 to 62, and the
  // new pitch is what strikes again.
  testkit::moveHeld(*canvas, body + QPointF(0, -2 * canvas->layout().rowHeight));
  const auto moved = listen(20);
  EXPECT_TRUE(restruck(moved));
  EXPECT_TRUE(tonePitch(moved, 62));
  // Letting go at the original press point does not move the note back: the resize below still
  // finds it at pitch 62.
  testkit::release(*canvas, body);
  (void)listen(10);

  // Computed from the note as it is now, because the move has carried its edge two rows up.
  const QPointF handle = handleOf(channel().pattern(0).notes[0]);
  testkit::press(*canvas, handle);
  (void)listen(40);
  testkit::moveHeld(*canvas, handle + QPointF(canvas->layout().cellWidth * 8, 0));
  EXPECT_FALSE(restruck(listen(20)));
  EXPECT_TRUE(tonePitch(listen(20), 62)) << "still sounding";
  testkit::release(*canvas, handle);
}

TEST_F(GestureAuditionTest, DrumRowsSoundTheirDrumAndPreviewOffIsSilent) {
  open(3, 400);
  const QPointF hat = cell(20, 2);
  testkit::press(*canvas, hat);
  EXPECT_EQ(testkit::firstSound(listen(4)), 0u);
  testkit::release(*canvas, hat);
  (void)listen(40);

  // The drum was given time to ring out above, so any sound heard from here on would come from the
  // press with preview off.
  open();
  vm.setPreviewNotes(false);
  testkit::press(*canvas, cell(30, 67));
  EXPECT_EQ(testkit::endOfSound(listen(10)), 0u);
  testkit::release(*canvas, cell(30, 67));
  EXPECT_EQ(channel().pattern(0).notes.size(), 3u) << "the edit itself happens";
}

}  // namespace
}  // namespace varkoon
