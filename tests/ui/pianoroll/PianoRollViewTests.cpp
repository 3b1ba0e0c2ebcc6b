/*
 * Tests how the piano roll pane lays out, scrolls, zooms and repaints its note grid beside a
 * column of keys. A test changes the project through vm, before or after showPane lays the pane
 * out at a given size, channel and zoom, then compares widget geometry, scroll offsets or rendered
 * pixels with expected values. Offsets are read from the scroll bars of two scroll areas, one per
 * direction, and positions are mapped into the pane's coordinates to be compared. Playback and
 * step entry advance only when a test renders audio and moves the harness clock, while drag
 * scrolling runs in real time and is waited for.
 */
#include "ui/pianoroll/PianoRollView.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBackingStore>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <vector>

#include "ui/pianoroll/DragAutoScroll.hpp"
#include "ui/pianoroll/KeyColumn.hpp"
#include "ui/pianoroll/LinkedScrollBar.hpp"
#include "ui/pianoroll/PianoRollCanvas.hpp"
#include "ui/pianoroll/support/PianoRollFixture.hpp"
#include "ui/widgets/Palette.hpp"
#include "ui/widgets/support/WidgetProbe.hpp"

namespace varkoon {
namespace {

// The scroll bar of that orientation that the user sees, if any.
QScrollBar* shownBar(const QWidget& pane, Qt::Orientation orientation) {
  // The search is recursive, so it also meets the scroll areas' own bars. isVisibleTo asks whether
  // a bar would show if the pane did, so the result does not depend on the pane being on screen.
  for (QScrollBar* bar : pane.findChildren<QScrollBar*>())
    if (bar->orientation() == orientation && bar->isVisibleTo(&pane)) return bar;
  return nullptr;
}

// The result is not clipped: a canvas scrolled 400 to the right has a negative left edge here.
// Callers that want only the visible part intersect it themselves.
QRect inPane(const QWidget& pane, const QWidget& widget) { return {widget.mapTo(&pane, QPoint()), widget.size()}; }

class PianoRollViewTest : public testkit::PianoRollFixture {
 protected:
  explicit PianoRollViewTest(Project project = Project()) : PianoRollFixture(std::move(project)) {}
  int verticalOffset() const { return view->verticalScrollArea()->verticalScrollBar()->value(); }
  // The grid's visible part in the pane's coordinates.
  QRect visibleGrid() const {
    // Three rectangles are needed: the horizontal viewport can reach beyond the vertical one that
    // clips it, and a canvas narrower or shorter than the viewports ends before they do.
    const QWidget& viewport = *view->horizontalScrollArea()->viewport();
    const QRect clip = inPane(*view, *view->verticalScrollArea()->viewport());
    return inPane(*view, viewport).intersected(clip).intersected(inPane(*view, *view->canvas()));
  }
};

// A bar has 16 ticks, and 1066 less 66 for the keys leaves 1000. Four bars share that out, 1000 /
// 64 = 15.625 per tick; 16 bars would get only 3.9 and take 9 instead, so the grid is 256 * 9 =
// 2304 wide. Zoom multiplies afterwards: 256 * 5.4 = 1382.4, which the canvas rounds up to 1383.
TEST_F(PianoRollViewTest, TheCanvasTakesTheGridSize) {
  const struct {
    int64_t bars;
    double zoom;
    QSize canvas;
    double cellWidth;
  } cases[] = {{4, 1, {1000, 915}, 15.625}, {16, 1, {2304, 915}, 9}, {16, 0.6, {1383, 915}, 5.4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.bars << " bars, zoom " << c.zoom);
    vm.setBars(c.bars);
    showPane(1066, 600, 0, c.zoom);
    EXPECT_EQ(view->canvas()->size(), c.canvas);
    EXPECT_DOUBLE_EQ(view->layout().cellWidth, c.cellWidth);
    EXPECT_EQ(view->keyColumn()->size(), QSize(66, 915));
  }
}

// No call to showPane comes between the changes, so each expectation checks that the setter or the
// resize itself has already laid the pane out again.
TEST_F(PianoRollViewTest, ZoomBarsAndChannelChangesRelayoutAtOnce) {
  showPane(1066, 600);
  view->setZoom(2);
  EXPECT_EQ(view->canvas()->width(), 2000);
  EXPECT_EQ(view->zoom(), 2);
  vm.setBars(8);
  EXPECT_EQ(view->canvas()->width(), 2304);  // 9 per tick, doubled
  vm.setSelectedChannelIndex(3);
  EXPECT_TRUE(view->isNoise());
  const int barHeight = view->horizontalBar()->extent();  // the drum rows fill the pane above it
  EXPECT_EQ(view->canvas()->height(), 600 - barHeight);
  EXPECT_EQ(view->keyColumn()->height(), 600 - barHeight);
  view->resize(2000, 400);
  // Now the fitted width wins over 9 per tick: (2000 - 66) / 128 ticks is about 15.1, and doubled
  // by the zoom the grid is 1934 * 2 = 3868 wide.
  EXPECT_EQ(view->canvas()->size(), QSize(3868, 400 - barHeight));
}

// Four drum rows share the pane's height but never go below 46 each. A pane of 400 gives 100 per
// row; one of 150 would give 37.5, so the rows stay at 46 and the canvas is 4 * 46 = 184, taller
// than the pane. A view that was never shown uses 46 as well.
TEST_F(PianoRollViewTest, DrumRowsFollowTheStoredPaneHeight) {
  vm.setSelectedChannelIndex(3);
  const PianoRollView unshown(vm, 1);
  EXPECT_DOUBLE_EQ(unshown.layout().rowHeight, 46);
  showPane(1066, 400, 3);
  EXPECT_DOUBLE_EQ(view->paneHeight(), 400);
  EXPECT_DOUBLE_EQ(view->layout().rowHeight, 100);
  EXPECT_EQ(view->canvas()->height(), 400);
  view->resize(1066, 150);
  EXPECT_DOUBLE_EQ(view->layout().rowHeight, 46);
  EXPECT_EQ(view->canvas()->height(), 184);
}

// The offset that shows the opening pitch of the selected channel in the middle.
double openingOffset(const PianoRollView& view, const ProjectViewModel& vm) {
  // The expected value comes from the same geometry functions as the layout, with the viewport's
  // current height, so call this only after the pane has its final size and the channel is
  // selected.
  const int64_t pitch = PianoRollGeometry::openingPitch(vm.selectedChannel().kind, vm.editedNotes());
  return view.layout().centredOffset(pitch, view.verticalScrollArea()->viewport()->height());
}

TEST_F(PianoRollViewTest, OpensCentredOnC5WithAnEmptyPulseChannel) {
  showPane(1066, 500);
  // The bar holds whole pixels, so the tolerance accepts both 117 and 118 for an ideal offset of
  // 117.5.
  EXPECT_NEAR(verticalOffset(), 117.5, 0.5);
}

// Each channel, the first time it is shown, opens where its notes are; the
// wave channel's bass is not left below the view.
TEST_F(PianoRollViewTest, EachChannelOpensCentredOnItsNotes) {
  // The notes go into channel 2 while the pane is still to be shown on channel 3. Channel 2
  // therefore has them already when it first comes into view, which is when its opening offset is
  // chosen.
  vm.setSelectedChannelIndex(2);
  for (const int64_t pitch : {38, 43}) vm.addNote(pitch, 0);
  showPane(1066, 300, 3);
  EXPECT_EQ(verticalOffset(), 0) << "the drums fit";
  vm.setSelectedChannelIndex(2);
  EXPECT_NEAR(verticalOffset(), openingOffset(*view, vm), 0.5);
  const PianoRollGeometry g = view->layout();
  const int visible = view->verticalScrollArea()->viewport()->height();
  // Centring alone could still cut a row off, so both rows must lie whole between the top and
  // bottom of the view.
  for (const int64_t pitch : {38, 43}) {
    EXPECT_GE(g.rowTop(g.rowOfPitch(pitch)), verticalOffset()) << pitch;
    EXPECT_LE(g.rowTop(g.rowOfPitch(pitch)) + g.rowHeight, verticalOffset() + visible) << pitch;
  }
  vm.setSelectedChannelIndex(0);
  EXPECT_NEAR(verticalOffset(), openingOffset(*view, vm), 0.5) << "an empty pulse channel: C5";
  EXPECT_GT(verticalOffset(), 0);
}

// Both offsets are stored per channel. Channels 0 and 3 get different horizontal values, 700 and
// 1500, so that one shared offset could not pass, and channel 1 is scrolled in between to show
// that it does not overwrite channel 0's 420.
TEST_F(PianoRollViewTest, EachChannelKeepsItsOwnScrollPosition) {
  vm.setBars(16);
  showPane(1066, 300, 0, 2);
  QScrollBar& across = *view->horizontalScrollArea()->horizontalScrollBar();
  QScrollBar& down = *view->verticalScrollArea()->verticalScrollBar();
  across.setValue(700);
  down.setValue(420);
  vm.setSelectedChannelIndex(3);  // four drum rows of 75: nothing to scroll down
  EXPECT_EQ(down.value(), 0);
  across.setValue(1500);
  vm.setSelectedChannelIndex(0);
  EXPECT_EQ(across.value(), 700);
  EXPECT_EQ(down.value(), 420);
  vm.setSelectedChannelIndex(1);  // not visited yet: opens on C5
  EXPECT_NEAR(down.value(), openingOffset(*view, vm), 0.5);
  down.setValue(100);
  vm.setSelectedChannelIndex(3);
  EXPECT_EQ(across.value(), 1500);
  vm.setSelectedChannelIndex(0);
  EXPECT_EQ(down.value(), 420);
}

// A note dragged past the right edge, then past the bottom: the roll scrolls
// while the pointer is held there, and the note follows under the pointer.
TEST_F(PianoRollViewTest, DraggingANotePastTheVisibleEdgeScrollsTheRoll) {
  vm.setBars(16);
  vm.addNote(72, 8);
  showPane(1066, 300, 0, 2);
  PianoRollCanvas& canvas = *view->canvas();
  QScrollBar& across = *view->horizontalScrollArea()->horizontalScrollBar();
  QScrollBar& down = *view->verticalScrollArea()->verticalScrollBar();
  const PianoRollGeometry g = canvas.layout();
  // Pointer positions are in canvas coordinates, which move with the scroll. A point 10 pixels
  // past the visible edge is therefore the scroll value plus the viewport's size plus 10, and has
  // to be worked out again after the roll has scrolled.
  const QPointF grip = g.noteRect(vm.editedNotes()[0]).center() - QPointF(g.cellWidth / 2, 0);
  // Counted after addNote, so that only the drag can add to it.
  const size_t steps = vm.undoStack().size();
  testkit::press(canvas, grip);
  const int width = view->horizontalScrollArea()->viewport()->width();
  const QPointF pastRight(across.value() + width + 10, grip.y());
  testkit::moveHeld(canvas, pastRight);
  EXPECT_TRUE(view->autoScroll().isScrolling());
  // Read after the move and before the wait: the pointer stays still from here on, so a later
  // start can only come from the roll scrolling beneath it.
  const int64_t startBefore = vm.editedNotes()[0].start;
  QTest::qWait(200);
  EXPECT_GT(across.value(), 0);
  EXPECT_GT(vm.editedNotes()[0].start, startBefore) << "the note goes on with the scroll";
  const int downBefore = down.value();
  const int height = view->verticalScrollArea()->viewport()->height();
  // The pointer goes back to the middle horizontally, leaving only the bottom edge to scroll past.
  const QPointF pastBottom(across.value() + width / 2.0, downBefore + height + 10);
  testkit::moveHeld(canvas, pastBottom);
  QTest::qWait(200);
  EXPECT_GT(down.value(), downBefore);
  EXPECT_LT(vm.editedNotes()[0].pitch, 72) << "the note goes down with the scroll";
  // Starting 60 pixels short of both ends keeps the rest of the scroll short. The loop below ends
  // as soon as the timer rests and gives up after 100 waits of 50 ms, so a timer that never stops
  // fails the test rather than hanging it.
  across.setValue(across.maximum() - 60);
  down.setValue(down.maximum() - 60);
  testkit::moveHeld(canvas, QPointF(across.value() + width + 10, down.value() + height + 10));
  for (int i = 0; i < 100 && view->autoScroll().isScrolling(); ++i) QTest::qWait(50);
  EXPECT_EQ(across.value(), across.maximum());
  EXPECT_EQ(down.value(), down.maximum());
  EXPECT_FALSE(view->autoScroll().isScrolling()) << "nothing left to scroll: the timer rests";
  testkit::release(canvas, pastBottom);
  EXPECT_FALSE(view->autoScroll().isScrolling());
  const int stopped = down.value();
  QTest::qWait(100);
  EXPECT_EQ(down.value(), stopped);
  EXPECT_EQ(vm.undoStack().size(), steps + 1) << "one drag, one step";
}

// Step entry at zoom 3 over 4 bars: the cursor and a note placed far below
// the rows in view both come into view.
TEST_F(PianoRollViewTest, StepEntryKeepsTheCursorAndThePlacedNoteInView) {
  showPane(1066, 400, 0, 3);
  // True only if the whole cell, one tick wide and one row high, lies inside the visible grid. The
  // area is in canvas coordinates and is shifted by the canvas's place in the pane, so it follows
  // the current scroll.
  const auto visible = [&](int64_t tick, int64_t pitch) {
    const QRectF note = view->layout().noteArea(tick, tick + 1, pitch, pitch);
    return QRectF(visibleGrid()).contains(QRectF(note.translated(inPane(*view, *view->canvas()).topLeft())));
  };
  vm.liveInput().setStepEntry(true);
  vm.liveInput().moveStep(StepMove::end);
  const int64_t cursor = vm.liveInput().stepCursor();
  // Makes sure the cursor really starts out of sight: at zoom 3 a tick is 46.875 wide, so tick 33
  // begins at about 1547, while the view at offset 0 ends near 1000.
  ASSERT_GT(cursor, 32);
  EXPECT_TRUE(visible(cursor, 72)) << "the cursor at the pattern's end";
  constexpr uint32_t keyZ = 44;  // C3, far below C5 where the roll opened
  // Back to tick 0, so that the note is placed there and the view has to return from the pattern's
  // end as well as go down 24 semitones.
  vm.liveInput().moveStep(StepMove::home);
  vm.liveInput().pianoKeyDown(keyZ, false);
  // One block of audio and then one poll interval let the key press through before the note is
  // looked for.
  harness.device->render(512);
  harness.clock->advance(LiveInput::pollInterval);
  ASSERT_EQ(vm.editedNotes().size(), 1u);
  EXPECT_TRUE(visible(0, 48));
  vm.liveInput().pianoKeyUp(keyZ);
}

TEST_F(PianoRollViewTest, ControlWheelZoomsAboutThePointer) {
  vm.setBars(16);
  showPane(1066, 300, 0, 1);
  PianoRollCanvas& canvas = *view->canvas();
  QScrollBar& across = *view->horizontalScrollArea()->horizontalScrollBar();
  across.setValue(300);
  // The pointer is at 300 + 400 = 700 on the canvas, which at 9 per tick is tick 77.8. At zoom
  // 1.25 a tick is 11.25 wide and that point moves to 875, so the offset must become 475 to keep
  // it 400 from the left edge. The check allows one pixel because offsets are whole numbers.
  const QPointF pointer(across.value() + 400.0, 100);
  const double tick = pointer.x() / canvas.layout().cellWidth;
  const double fromLeft = pointer.x() - across.value();
  const auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
    QWheelEvent event(pointer, canvas.mapToGlobal(pointer), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&canvas, &event);
  };
  wheel(120, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(view->zoom(), 1.25);
  EXPECT_NEAR(tick * canvas.layout().cellWidth - across.value(), fromLeft, 1) << "the tick stays under the pointer";
  // Far more notches than the way down needs, so the zoom must stop at its lower limit of 0.6.
  for (int i = 0; i < 30; ++i) wheel(-120, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(view->zoom(), 0.6) << "the transport's limits";
  const double zoom = view->zoom();
  wheel(120, Qt::NoModifier);
  EXPECT_DOUBLE_EQ(view->zoom(), zoom) << "a plain wheel scrolls";
}

TEST_F(PianoRollViewTest, TheKeysScrollVerticallyWithTheGridButNotSideways) {
  vm.setBars(16);
  showPane(1066, 500);
  QScrollArea& horizontal = *view->horizontalScrollArea();
  // Without room to scroll, the bar would clamp the 400 below to 0 and the comparison would mean
  // nothing.
  ASSERT_GT(horizontal.horizontalScrollBar()->maximum(), 0);
  horizontal.horizontalScrollBar()->setValue(400);
  EXPECT_EQ(view->keyColumn()->mapTo(view.get(), QPoint()).x(), 0);
  EXPECT_EQ(view->canvas()->mapTo(view.get(), QPoint()).x(), 66 - 400);
  const int keysY = view->keyColumn()->mapTo(view.get(), QPoint()).y();
  EXPECT_EQ(view->canvas()->mapTo(view.get(), QPoint()).y(), keysY);
  EXPECT_EQ(keysY, -verticalOffset());
}

// The grid is fitted to the width left between the keys and the vertical bar. If it were fitted to
// the whole pane, its last column would lie under that bar or call for a horizontal one.
TEST_F(PianoRollViewTest, TheGridFitsBesideTheKeysWithTheVerticalBarBesideIt) {
  for (const int64_t bars : {1, 4}) {
    SCOPED_TRACE(::testing::Message() << bars << " bars");
    vm.setBars(bars);
    showPane(1066, 600);
    const QScrollBar* const bar = shownBar(*view, Qt::Vertical);
    ASSERT_NE(bar, nullptr);
    const PianoRollGeometry g = view->layout();
    EXPECT_DOUBLE_EQ(g.gridWidth(), inPane(*view, *bar).left() - PianoRollGeometry::keyWidth);
    EXPECT_EQ(shownBar(*view, Qt::Horizontal), nullptr);
    // The last tick's column, closing bar line included, shows as the canvas paints it.
    const QImage pane = testkit::renderWidget(*view);
    const QImage grid = testkit::renderWidget(*view->canvas());
    const QPoint origin = view->canvas()->mapTo(view.get(), QPoint());
    const int top = visibleGrid().top() - origin.y();
    // The column may begin and end on fractions of a pixel; toAlignedRect rounds outwards so that
    // its edges are compared too. The top is the first visible canvas row, since the pane may have
    // opened scrolled down.
    const QRect lastColumn = QRectF(g.x(g.totalTicks - 1), top, g.cellWidth, 200).toAlignedRect();
    EXPECT_TRUE(testkit::samePixels(pane.copy(lastColumn.translated(origin)), grid.copy(lastColumn)));
  }
}

// Every case is wider than the 1000 or so beside the keys, so the bar must show: 8 bars take 128 *
// 9 = 1152, 4 bars at zoom 4 take 4000, and 16 bars at zoom 0.6 take about 1382.
TEST_F(PianoRollViewTest, TheHorizontalBarStaysAtTheBottomOfThePane) {
  const struct {
    int64_t bars;
    double zoom;
    size_t channel;
  } cases[] = {{8, 1, 0}, {16, 1, 0}, {4, 4, 0}, {16, 0.6, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.bars << " bars, zoom " << c.zoom << ", channel " << c.channel);
    vm.setBars(c.bars);
    showPane(1066, 500, c.channel, c.zoom);
    const QScrollBar* const bar = shownBar(*view, Qt::Horizontal);
    ASSERT_NE(bar, nullptr);
    const QRect placed = inPane(*view, *bar);
    // QRect::bottom() is the last row inside the rectangle, hence the 1 taken off here and in the
    // check of the visible grid below.
    EXPECT_EQ(placed.bottom(), view->height() - 1);
    EXPECT_EQ(placed.left(), PianoRollGeometry::keyWidth);
    // Scrolled to the end, the bottom row lies whole above the bar.
    QScrollBar& vertical = *view->verticalScrollArea()->verticalScrollBar();
    vertical.setValue(vertical.maximum());
    const PianoRollGeometry g = view->layout();
    const double bottomRow = view->canvas()->mapTo(view.get(), QPoint()).y() + g.rowTop(g.largestRow()) + g.rowHeight;
    EXPECT_LE(bottomRow, placed.top());
    EXPECT_EQ(visibleGrid().bottom(), placed.top() - 1);
  }
}

TEST_F(PianoRollViewTest, TheVerticalThumbMeasuresTheVisiblePartFromTheStart) {
  showPane(1066, 500);
  QApplication::processEvents();
  const QScrollBar* const bar = shownBar(*view, Qt::Vertical);
  ASSERT_NE(bar, nullptr);
  const int visible = view->verticalScrollArea()->viewport()->height();
  EXPECT_EQ(bar->pageStep(), visible);
  EXPECT_EQ(bar->minimum(), 0);
  // The maximum is the last offset that still fills the view: a grid of 915 in a viewport of 500
  // scrolls from 0 to 415.
  EXPECT_EQ(bar->maximum(), static_cast<int>(view->layout().gridHeight()) - visible);
}

// The bars the user moves are separate from the scroll areas' own, so this checks the link between
// them: the canvas moves by both values, to x = 66 - 300 = -234, and the keys by the vertical one
// alone.
TEST_F(PianoRollViewTest, MovingTheShownBarsScrollsTheGrid) {
  vm.setBars(16);
  showPane(1066, 500);
  view->verticalBar()->setValue(200);
  view->horizontalBar()->setValue(300);
  const QPoint canvas = view->canvas()->mapTo(view.get(), QPoint());
  EXPECT_EQ(canvas, QPoint(static_cast<int>(PianoRollGeometry::keyWidth) - 300, -200));
  EXPECT_EQ(view->keyColumn()->mapTo(view.get(), QPoint()), QPoint(0, -200));
}

TEST_F(PianoRollViewTest, TheSpaceBesideANarrowGridIsTheWell) {
  for (const size_t channel : {0, 3}) {
    SCOPED_TRACE(channel);
    showPane(1066, 600, channel, 0.6);
    // At zoom 0.6 the four bars fill only about 600 of the 1000 beside the keys. The strip starts
    // one pixel past the grid's edge to keep clear of a partly covered pixel column.
    const double gridRight = PianoRollGeometry::keyWidth + view->layout().gridWidth();
    const QImage image = testkit::renderWidget(*view);
    EXPECT_TRUE(testkit::allPixels(image, QRectF(gridRight + 1, 0, 20, 400), Palette::well));
  }
}

TEST_F(PianoRollViewTest, ShowsTheKeysBesideTheGrid) {
  // At this height a drum row is 100 high, so y = 5 falls in the first row and y = 150 in the
  // middle of the second. x = 65.5 is the last pixel column of the 66 wide key column.
  showPane(1066, 400, 3);
  const QImage image = testkit::renderWidget(*view);
  EXPECT_EQ(testkit::colorAt(image, {40, 5}), Palette::panel);  // the kick key
  EXPECT_EQ(testkit::colorAt(image, {65.5, 5}), Palette::line);
  EXPECT_EQ(testkit::colorAt(image, {70, 5}), Palette::well);    // the grid's kick row
  EXPECT_EQ(testkit::colorAt(image, {70, 150}), Palette::background);  // the banded snare row
}

// Following the playhead through a 16-bar song, 2.2 views wide at this size.
class FollowPlayheadTest : public PianoRollViewTest {
 protected:
  // Static because it is called to build the base class's argument, before this object exists. The
  // fast tempo gets the playhead through 16 bars in fewer steps, well within the limit of 4000 in
  // the loops.
  static Project sixteenBars() {
    Project p;
    p.bars = 16;
    p.tempo = 300;
    return p;
  }
  FollowPlayheadTest() : PianoRollViewTest(sixteenBars()) {}

  QScrollBar& bar() const { return *view->horizontalScrollArea()->horizontalScrollBar(); }
  double playheadX() const { return view->layout().x(vm.playhead()); }
  // The playhead counts as in view only if the 2 pixels to the right of its position fit too.
  bool playheadInView() const {
    return playheadX() >= bar().value() && playheadX() + 2 <= bar().value() + view->horizontalScrollArea()->viewport()->width();
  }

  // One block of audio and one firing of the playhead timer.
  void step() {
    // The audio must be rendered first: the timer then finds a playhead that has moved.
    harness.device->render(512);
    harness.clock->advance(ProjectViewModel::playheadInterval);
  }

  // Steps until the playhead has wrapped to the start once; the scroll
  // offsets seen at each step.
  std::vector<int> playOnePass() {
    std::vector<int> offsets;
    int64_t last = -1;
    for (int i = 0; i < 4000; ++i) {
      step();
      offsets.push_back(bar().value());
      // The offset is stored before this check, so the last entry belongs to the step after the
      // wrap. Starting last at -1 keeps the first step from counting as a wrap.
      if (vm.playhead() < last) break;
      last = vm.playhead();
    }
    return offsets;
  }
};

TEST_F(FollowPlayheadTest, PagesWhenThePlayheadLeavesTheViewAndJumpsBackAtTheWrap) {
  showPane(1066, 600);
  // More than a whole view must remain to scroll, here about 2304 - 1000 = 1304, or a single page
  // would already reach the end.
  ASSERT_GT(bar().maximum(), 2 * view->horizontalScrollArea()->viewport()->width() / 2);
  vm.play();
  int pages = 0;
  int64_t last = -1;
  for (int i = 0; i < 4000; ++i) {
    const int before = bar().value();
    step();
    SCOPED_TRACE(::testing::Message() << "tick " << vm.playhead());
    ASSERT_TRUE(playheadInView());
    if (bar().value() != before) {
      ++pages;
      const double lead = playheadX() - bar().value();
      // A page normally puts the playhead followLeadIn from the left edge. Close to either end of
      // the song the offset is clamped to the bar's range, and the lead is then whatever results.
      EXPECT_TRUE(bar().value() == bar().maximum() || bar().value() == 0 ||
                  std::abs(lead - PianoRollView::followLeadIn) < 1)
          << lead;
    }
    if (vm.playhead() < last) break;
    last = vm.playhead();
  }
  EXPECT_EQ(pages, 3) << "two pages on the way, one back at the wrap";
  EXPECT_EQ(bar().value(), 0);
}

TEST_F(FollowPlayheadTest, AScrollOfTheUsersStandsUntilThePlayheadLeavesTheView) {
  showPane(1066, 600);
  vm.play();
  // One step is played before the scroll because playback that starts out of sight brings the view
  // to the playhead, which would undo a scroll made earlier.
  step();
  bar().setValue(bar().maximum());  // ahead of the playhead, out of its sight
  const auto offsets = playOnePass();
  // The last offset is left out, as it belongs to the wrap. In the others the view must stay put
  // both before the playhead reaches it and while it crosses: being out of sight is no reason to
  // page, leaving the view is.
  EXPECT_EQ(std::count(offsets.begin(), offsets.end() - 1, bar().maximum()),
            static_cast<std::ptrdiff_t>(offsets.size()) - 1)
      << "the view waits while the playhead comes through it";
  EXPECT_EQ(offsets.back(), 0) << "and pages when it leaves, here at the wrap";
}

TEST_F(FollowPlayheadTest, FollowingOffLeavesTheViewAlone) {
  showPane(1066, 600);
  vm.setFollowPlayhead(false);
  vm.play();
  const auto offsets = playOnePass();
  EXPECT_EQ(std::count(offsets.begin(), offsets.end(), 0), static_cast<std::ptrdiff_t>(offsets.size()));
  vm.setFollowPlayhead(true);
  // Stopping and starting again matters: it is the start of playback, with following back on, that
  // brings the view back from the far end.
  vm.stop();
  bar().setValue(bar().maximum());
  vm.play();
  step();
  EXPECT_EQ(bar().value(), 0) << "playback starting out of sight brings the view to it";
}

// Eight notes start on each of 16 ticks, on eight different pitches from 58 to 70, since steps of
// 5 do not repeat within 13. Lengths run from 1 to 3, so notes also reach into later chords: tick
// 2 with k = 5 gives pitch 58 + 27 % 13 = 59 and length 3.
Project chordSong() {
  Project song;
  for (int64_t tick = 0; tick < 16; ++tick)
    for (int64_t k = 0; k < 8; ++k)
      song.channels[0].notesToEdit(0).push_back(testkit::makeNote(58 + (k * 5 + tick) % 13, tick, 1 + k % 3));
  return song;
}

class ChordRollTest : public PianoRollViewTest {
 protected:
  ChordRollTest() : PianoRollViewTest(chordSong()) {}
};

// A note dragged among chords, where most notes never sound and each move
// changes which one is cut short, leaves on screen what a full repaint
// paints: the canvas repaints only around the notes that moved or were cut,
// and may not miss a pixel of them.
TEST_F(ChordRollTest, ANoteDraggedAmongChordsLeavesWhatAFullRepaintPaints) {
  showPane(1066, 600);
  // Gets the first full paint done, so that what the moves below leave on screen comes from their
  // own repaints.
  QCoreApplication::processEvents();
  PianoRollCanvas& canvas = *view->canvas();
  const QRect shown = visibleGrid().translated(-canvas.mapTo(view.get(), QPoint()));
  // A copy of the id, not a reference into the list, because the edits below change the notes.
  const Uuid dragged = vm.editedNotes()[21].id;
  auto edit = vm.beginEdit();
  for (const auto& [pitch, start] : {std::pair{61, 3}, std::pair{60, 2}, std::pair{59, 9}, std::pair{64, 0}}) {
    edit.updateNote(dragged, pitch, start, std::nullopt);
    QCoreApplication::processEvents();
    // The backing store holds the pixels as the partial repaints left them; grabbing the pane
    // would paint everything again and hide a missed spot. This needs a platform whose backing
    // store paints into a QImage, and the assertion stops the test on others.
    const auto* onScreen = dynamic_cast<QImage*>(view->backingStore()->paintDevice());
    ASSERT_NE(onScreen, nullptr);
    const QImage painted = onScreen->copy(shown.translated(canvas.mapTo(view.get(), QPoint())));
    const QImage full = canvas.grab(shown).toImage();
    // Both images are brought to one format first, so that only colours are compared and not how
    // they are stored.
    EXPECT_TRUE(testkit::samePixels(painted.convertToFormat(QImage::Format_RGB32), full.convertToFormat(QImage::Format_RGB32)))
        << pitch << " " << start;
  }
}

}  // namespace
}  // namespace varkoon
