#include "ui/song/SequencerStrip.hpp"

#include <gtest/gtest.h>

#include <QBackingStore>
#include <QCoreApplication>
#include <QScrollArea>
#include <cmath>
#include <QScrollBar>

#include "ui/song/StripCanvas.hpp"
#include "ui/widgets/Palette.hpp"
#include "ui/widgets/support/WidgetProbe.hpp"
#include "viewmodel/ProjectViewModel.hpp"
#include "viewmodel/support/ViewModelHarness.hpp"

namespace varkoon {
namespace {

using testkit::colorAt;
using testkit::ViewModelHarness;

// Three slots: pulse 1 plays A (one high note) in slots 0 and 2, slot 1 is
// empty on every channel; the loop starts at slot 1.
Project threeSlots() {
  Project song;
  song.channels[0].notesToEdit(0) = {Note{.id = Uuid::random(), .pitch = 72, .start = 0, .length = 32}};
  Slot empty;
  empty.cells.fill(std::nullopt);
  song.order = {Slot{}, empty, Slot{}};
  song.loopStart = 1;
  return song;
}

class SequencerStripTest : public ::testing::Test {
 protected:
  SequencerStripTest() {
    strip.resize(800, strip.height());
    strip.show();
  }

  QImage image() { return testkit::renderWidget(*strip.canvas()); }
  StripGeometry geometry() const { return strip.canvas()->geometry(); }

  ViewModelHarness h{threeSlots()};
  ProjectViewModel& vm = *h.vm;
  SequencerStrip strip{vm, 1.0};
};

TEST_F(SequencerStripTest, AClickSelectsTheCellUnderIt) {
  for (const Cell cell : {Cell{2, 3}, Cell{1, 0}, Cell{0, 2}}) {
    testkit::click(*strip.canvas(), geometry().cellRect(cell).center());
    EXPECT_EQ(vm.selectedCell(), cell);
  }
  testkit::click(*strip.canvas(), geometry().headerRect(2).center());  // the header selects nothing
  EXPECT_EQ(vm.selectedCell(), (Cell{0, 2}));
}

TEST_F(SequencerStripTest, ShowsNamesMiniaturesEmptyCellsTheSelectionAndTheLoopStart) {
  vm.selectCell({2, 1});
  const QImage shot = image();
  const StripGeometry g = geometry();
  const QColor pulse1 = Palette::accent(ChannelKind::pulse1);
  const QRectF used = g.cellRect({0, 0});
  const QRectF empty = g.cellRect({1, 0});
  // The name's letter in the top-left corner, the note's bar lower down.
  bool nameInk = false;
  for (int x = 3; x < 12; ++x)
    for (int y = 2; y < 12; ++y) nameInk = nameInk || colorAt(shot, used.topLeft() + QPointF(x, y)).red() > 150;
  EXPECT_TRUE(nameInk);
  bool noteInk = false;
  for (double y = used.top() + 13; y < used.bottom() - 3; ++y)
    noteInk = noteInk || colorAt(shot, {used.left() + 20, y}) == pulse1;
  EXPECT_TRUE(noteInk);
  EXPECT_EQ(colorAt(shot, empty.center()), Palette::well);
  EXPECT_EQ(colorAt(shot, g.cellRect({2, 2}).center()), Palette::panel);
  // The selected cell's outline, and the selected slot's header.
  EXPECT_EQ(colorAt(shot, g.cellRect({2, 1}).topLeft() + QPointF(1.5, 10)), Palette::text);
  EXPECT_EQ(colorAt(shot, g.headerRect(2).topLeft() + QPointF(40, 1)), Palette::line);
  EXPECT_EQ(colorAt(shot, g.headerRect(0).topLeft() + QPointF(40, 1)), Palette::background);
  // The loop start's line runs down the left edge of slot 1.
  EXPECT_EQ(colorAt(shot, empty.topLeft() + QPointF(0.5, 10)), Palette::text);
  EXPECT_NE(colorAt(shot, used.topLeft() + QPointF(0.5, 10)), Palette::text);
}

TEST_F(SequencerStripTest, ADragPlacesThePatternInAnotherSlotAndCtrlPlacesACopy) {
  const StripGeometry g = geometry();
  QWidget& canvas = *strip.canvas();
  testkit::press(canvas, g.cellRect({0, 0}).center());
  testkit::moveHeld(canvas, g.cellRect({1, 0}).center());
  testkit::release(canvas, g.cellRect({1, 0}).center());
  EXPECT_EQ(vm.project().order[1].cells[0], 0);
  EXPECT_EQ(vm.undoStack().size(), 1u);

  testkit::press(canvas, g.cellRect({0, 0}).center());
  testkit::moveHeld(canvas, g.cellRect({1, 0}).center(), Qt::LeftButton, Qt::ControlModifier);
  testkit::release(canvas, g.cellRect({1, 0}).center(), Qt::LeftButton, Qt::ControlModifier);
  EXPECT_EQ(vm.project().order[1].cells[0], 1);
  EXPECT_EQ(vm.project().channels[0].pattern(1).notes, vm.project().channels[0].pattern(0).notes);

  // A press that does not move is a click, and a drop on its own slot nothing.
  testkit::press(canvas, g.cellRect({2, 0}).center());
  testkit::release(canvas, g.cellRect({2, 0}).center() + QPointF(2, 0));
  EXPECT_EQ(vm.undoStack().size(), 2u);
}

TEST_F(SequencerStripTest, ARightClickSelectsTheCellAndAsksForTheMenuThere) {
  QPoint asked;
  strip.canvas()->setContextMenuRequest([&](QPoint at) { asked = at; });
  const QPointF point = geometry().cellRect({2, 3}).center();
  testkit::click(*strip.canvas(), point, Qt::RightButton);
  EXPECT_EQ(vm.selectedCell(), (Cell{2, 3}));
  EXPECT_EQ(asked, strip.canvas()->mapToGlobal(point.toPoint()));
}

TEST_F(SequencerStripTest, ZoomWidensTheSlotsAndASelectedSlotOutOfSightScrollsIn) {
  Project many = threeSlots();
  many.order.resize(40);
  ViewModelHarness longSong(many);
  SequencerStrip wide(*longSong.vm, 1.0);
  wide.resize(800, wide.height());
  wide.show();
  const double before = wide.canvas()->geometry().slotWidth;
  wide.setZoom(2.0);
  EXPECT_DOUBLE_EQ(wide.canvas()->geometry().slotWidth, 2 * before);
  EXPECT_EQ(wide.canvas()->width(), static_cast<int>(std::ceil(40 * 2 * before)));
  longSong.vm->selectCell({39, 0});
  EXPECT_EQ(wide.scrollArea()->horizontalScrollBar()->value(), wide.scrollArea()->horizontalScrollBar()->maximum());
}

}  // namespace
}  // namespace varkoon

namespace varkoon {
namespace {

// A narrow repaint (a playhead step) paints the selected slot's header as
// the whole column's repaint does.
TEST(StripCanvasRepaint, ANarrowRepaintOfTheSelectedHeaderMatchesTheFullOne) {
  ViewModelHarness h(threeSlots());
  h.vm->selectCell({1, 0});
  StripCanvas canvas(*h.vm, 1.0);
  canvas.show();
  QImage whole(canvas.size(), QImage::Format_ARGB32_Premultiplied);
  canvas.render(&whole);
  QImage narrow = whole.copy();
  narrow.fill(Qt::black);
  const QRect strip(120, 0, 4, canvas.height());
  canvas.render(&narrow, strip.topLeft(), QRegion(strip));
  for (int y = 0; y < canvas.height(); ++y) EXPECT_EQ(narrow.pixelColor(121, y), whole.pixelColor(121, y)) << y;
}

// A note dragged in a pattern of chords placed in every slot leaves on
// screen what a full repaint paints: each cell repaints only where the
// note was and went, and may not miss a pixel of it.
TEST(StripCanvasRepaint, ADraggedNoteOfAChordPatternInEverySlotLeavesWhatAFullRepaintPaints) {
  Project song;
  song.bars = 1;
  auto& notes = song.channels[0].notesToEdit(0);
  for (int64_t tick = 0; tick < song.totalTicks(); ++tick)
    for (int64_t k = 0; k < 16; ++k)
      notes.push_back(Note{.id = Uuid::random(), .pitch = 36 + (k * 7 + tick) % 61, .start = tick, .length = 1 + k % 4});
  song.order.resize(5);
  ViewModelHarness h(std::move(song));
  StripCanvas canvas(*h.vm, 1.3);
  canvas.show();
  QCoreApplication::processEvents();
  const Uuid dragged = h.vm->editedNotes()[40].id;
  auto edit = h.vm->beginEdit();
  for (const auto& [pitch, start] : {std::pair{90, 7}, std::pair{37, 8}, std::pair{60, 0}}) {
    edit.updateNote(dragged, pitch, start, std::nullopt);
    QCoreApplication::processEvents();
    const auto* onScreen = dynamic_cast<QImage*>(canvas.backingStore()->paintDevice());
    ASSERT_NE(onScreen, nullptr);
    const QImage shown = onScreen->copy(canvas.rect()).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(shown, testkit::renderWidget(canvas).convertToFormat(QImage::Format_ARGB32_Premultiplied))
        << pitch << " " << start;
  }
}

// Playhead steps anywhere across the labels and the notes of the first two
// slots paint what the whole repaint paints there: what they leave out is
// only what they cannot reach.
TEST(StripCanvasRepaint, NarrowRepaintsAcrossLabelsAndNotesMatchTheFullOne) {
  Project song = threeSlots();
  for (int64_t t = 0; t < 64; t += 3) song.channels[1].notesToEdit(0).push_back(Note{.pitch = 60 + t % 12, .start = t, .length = 2});
  ViewModelHarness h(song);
  StripCanvas canvas(*h.vm, 1.0);
  canvas.show();
  QImage whole(canvas.size(), QImage::Format_ARGB32_Premultiplied);
  canvas.render(&whole);
  const int width = static_cast<int>(2 * canvas.geometry().slotWidth);
  for (int x = 0; x + 4 <= width; x += 2) {
    const QRect strip(x, 0, 4, canvas.height());
    QImage narrow(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    narrow.fill(Qt::black);
    canvas.render(&narrow, strip.topLeft(), QRegion(strip));
    ASSERT_EQ(narrow.copy(strip), whole.copy(strip)) << "strip at " << x;
  }
}

}  // namespace
}  // namespace varkoon
