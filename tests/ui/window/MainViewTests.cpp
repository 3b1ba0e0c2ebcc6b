/*
 * Puts the whole main view into a window over a harness-built view model and checks how changes
 * show in geometry, focus, title, alert and painting. The first fixture holds harness, window and
 * view; its tests change the model or send input and then read widgets or rendered pixels. The
 * second starts from a two-note song and adds an event filter that collects the painted regions of
 * chosen widgets. Layouts and repaints are posted, so events must be processed between a change
 * and its check, and the recorder must be cleared before the next change.
 */
#include "ui/window/MainView.hpp"

#include "ui/pianoroll/VelocityLane.hpp"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QPaintEvent>
#include <QRegion>
#include <functional>
#include <map>
#include <vector>
#include <QMainWindow>
#include <QTest>
#include <QMessageBox>

#include "support/TempDir.hpp"
#include "ui/panels/ChannelBarView.hpp"
#include "ui/panels/ChannelCard.hpp"
#include "ui/panels/InstrumentsLine.hpp"
#include "ui/panels/NoteEffectsLine.hpp"
#include "ui/panels/TimbreLine.hpp"
#include "ui/pianoroll/KeyColumn.hpp"
#include "ui/panels/TransportStatus.hpp"
#include "ui/panels/TransportView.hpp"
#include "ui/window/AlertPresenter.hpp"
#include "ui/pianoroll/BarRuler.hpp"
#include "ui/pianoroll/EmptySongHint.hpp"
#include "ui/song/SequencerStrip.hpp"
#include "ui/song/StripCanvas.hpp"
#include "ui/pianoroll/PianoRollCanvas.hpp"
#include "ui/pianoroll/PianoRollView.hpp"
#include "ui/pianoroll/VelocityLane.hpp"
#include "ui/pianoroll/support/PianoRollFixture.hpp"
#include "ui/widgets/Palette.hpp"
#include "ui/widgets/PixelLabel.hpp"
#include "ui/widgets/support/WidgetProbe.hpp"

namespace varkoon {
namespace {

using testkit::makeNote;

class MainViewTest : public ::testing::Test {
 protected:
  // The harness is declared before the window, so the window and its view are destroyed first and
  // the view does not outlive the view model it refers to.
  explicit MainViewTest(Project project = Project()) : harness(std::move(project)), vm(*harness.vm) {
    // No delete is needed: setCentralWidget hands the view to the window.
    content = new MainView(vm);
    window.setCentralWidget(content);
    window.resize(1100, 760);
    window.show();
  }

  // Maps to the view's coordinates, so the centres of widgets with different parents can be
  // compared.
  QPoint centreOf(const QWidget& widget) const { return widget.mapTo(content, widget.rect().center()); }

  testkit::ViewModelHarness harness;
  ProjectViewModel& vm;
  QMainWindow window;
  MainView* content = nullptr;
};

TEST_F(MainViewTest, StacksTheBarsAroundTheWorkspaceWithHairlines) {
  const QImage image = testkit::renderWidget(*content);
  const QRect transport = content->transport()->geometry();
  const QRect channels = content->channelBar()->geometry();
  const QRect workspace = content->pianoRoll()->parentWidget()->geometry();
  const QRect ruler = content->ruler()->geometry();
  const QRect strip = content->strip()->geometry();
  EXPECT_EQ(transport.top(), 0);
  EXPECT_EQ(transport.width(), content->width());
  // QRect::bottom() is the last row inside the rectangle, so + 1 means touching and + 2 leaves one
  // row free for a hairline. The ruler and the workspace below touch; transport and ruler do not.
  EXPECT_EQ(ruler.top(), transport.bottom() + 2);
  EXPECT_EQ(workspace.top(), ruler.bottom() + 1);
  const QRect velocities = content->velocityLane()->geometry();
  EXPECT_EQ(velocities.top(), workspace.bottom() + 2);
  EXPECT_EQ(velocities.width(), content->width());
  const QRect effects = content->noteEffectsLine()->geometry();
  EXPECT_EQ(effects.top(), velocities.bottom() + 1) << "the note line is there with nothing selected";
  EXPECT_EQ(strip.top(), effects.bottom() + 2);
  EXPECT_EQ(channels.top(), strip.bottom() + 2);
  EXPECT_TRUE(testkit::allPixels(image, QRectF(0, strip.bottom() + 1, content->width(), 1), Palette::line));
  EXPECT_EQ(channels.bottom(), content->height() - 1);
  EXPECT_EQ(content->pianoRoll()->size(), workspace.size());
  EXPECT_TRUE(testkit::allPixels(image, QRectF(0, transport.bottom() + 1, content->width(), 1), Palette::line));
  EXPECT_TRUE(testkit::allPixels(image, QRectF(0, workspace.bottom() + 1, content->width(), 1), Palette::line));
  EXPECT_EQ(content->minimumSize(), QSize(900, 600));
}

// The window starts with the keyboard on the roll, so Space plays, and a
// click on the grid brings it back from a control that Tab reached.
TEST_F(MainViewTest, TheRollHoldsTheKeyboardUntilTabMovesItToAControl) {
  window.activateWindow();
  // Qt has no focus widget while the application has no active window, so the focus checks must
  // wait for activation.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QWidget* canvas = content->pianoRoll()->canvas();
  EXPECT_EQ(QApplication::focusWidget(), canvas);
  QTest::keyClick(canvas, Qt::Key_Tab);
  QWidget* control = QApplication::focusWidget();
  ASSERT_NE(control, canvas);
  // The control takes focus from Tab but not from a click, so using it with the mouse leaves the
  // keyboard on the roll.
  EXPECT_EQ(control->focusPolicy(), Qt::TabFocus);
  QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_EQ(QApplication::focusWidget(), canvas);
}

// A click aimed at the strip or the roll lands there whatever changed in between.
TEST_F(MainViewTest, NothingMovesWhenTheChannelTheSelectionOrTheStatusChanges) {
  vm.addNote(60, 0);  // selected
  QApplication::processEvents();
  // Events run first because layout changes are posted; without that the rectangles would be those
  // from before the change and the comparison would prove nothing.
  const auto places = [this] {
    QApplication::processEvents();
    return std::vector<QRect>{content->pianoRoll()->geometry(), content->strip()->geometry(),
                              content->channelBar()->geometry(), content->channelBar()->card(0)->geometry()};
  };
  const auto before = places();
  // The changes run in order on the same view, and later ones build on earlier ones: the noise
  // note needs the noise channel that the step before it selected. They are compared with the same
  // first layout, so small shifts cannot add up unnoticed.
  const struct {
    const char* name;
    std::function<void()> change;
  } changes[] = {
      {"deselect", [&] { vm.setSelection({}); }},
      {"select", [&] { vm.selectAll(); }},
      {"wave", [&] { vm.setSelectedChannelIndex(2); }},
      {"noise", [&] { vm.setSelectedChannelIndex(3); }},
      {"noise note selected", [&] { vm.addNote(1, 4); }},
      {"pulse 2", [&] { vm.setSelectedChannelIndex(1); }},
      {"wave again", [&] { vm.setSelectedChannelIndex(2); }},
      {"pulse 1", [&] { vm.setSelectedChannelIndex(0); }},
      {"an export said", [&] { content->transport()->status()->report("Exported song.wav (0:08)", 60000); }},
      {"no sound", [&] {
         // The device is told to refuse its start, so play() leads to the error status instead of
         // to sound.
         harness.device->startError = "device busy";
         vm.play();
       }},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.name);
    c.change();
    EXPECT_EQ(places(), before);
  }
}

// The captions a line shows whole: none narrower than its text, none outside
// any of the widgets that hold it.
std::vector<std::string> cutLabels(QWidget& line) {
  // Collects the captions that are not shown whole, so an empty result means the line passes and a
  // failure prints the texts concerned.
  std::vector<std::string> cut;
  for (QWidget* const part : line.findChildren<QWidget*>()) {  // PixelLabel has no meta-object of its own
    auto* const label = dynamic_cast<PixelLabel*>(part);
    if (!label || !label->isVisibleTo(&line)) continue;
    // The room starts as the line and shrinks to its overlap with each widget between the line and
    // the label. This catches a label that has its full width but sticks out of a narrower holder.
    QRect room = line.rect();
    for (QWidget* holder = label->parentWidget(); holder != &line; holder = holder->parentWidget())
      room &= QRect(holder->mapTo(&line, QPoint(0, 0)), holder->size());
    const QRect shown(label->mapTo(&line, QPoint(0, 0)), label->size());
    if (label->width() < label->sizeHint().width() || !room.contains(shown))
      cut.push_back(label->displayText().toStdString());
  }
  return cut;
}

// A lead and its echo, at the window's size on a 1920 x 1080 screen and at
// its minimum: choosing notes neither moves the sounds nor cuts one of their
// captions, nor, at the first size, one of the note line's.
TEST_F(MainViewTest, TheSoundsStayPutAndShowWholeWhateverIsSelected) {
  vm.instruments().add();
  // The second instrument makes this note a lead with an echo, which gives the sounds line more to
  // fit in.
  vm.addNote(60, 0);  // selected, with the echo
  InstrumentsLine& sounds = *content->channelBar()->sounds();
  const auto places = [&] {
    QApplication::processEvents();
    std::vector<QRect> rects;
    // Hidden parts are skipped, so a part that appears or disappears changes the length of the
    // list and fails the comparison too.
    for (QWidget* const part : sounds.findChildren<QWidget*>())
      if (part->isVisibleTo(&sounds)) rects.emplace_back(part->mapTo(content, QPoint(0, 0)), part->size());
    return rects;
  };
  for (const QSize size : {QSize(1662, 935), QSize(MainView::minimumWidth, MainView::minimumHeight)}) {
    SCOPED_TRACE(size.width());
    window.resize(size);
    vm.selectAll();
    const auto selected = places();
    // At the minimum width the note line's captions are not checked; the sounds' captions are
    // checked at both sizes.
    if (size.width() > MainView::minimumWidth) {
      EXPECT_EQ(cutLabels(*content->noteEffectsLine()), std::vector<std::string>());
    }
    EXPECT_EQ(cutLabels(sounds), std::vector<std::string>());
    vm.setSelection({});
    // The positions with the notes selected are the reference; clearing the selection may not move
    // a single visible part.
    EXPECT_EQ(places(), selected);
    EXPECT_EQ(cutLabels(sounds), std::vector<std::string>());
  }
}

TEST_F(MainViewTest, TheWindowStopsShrinkingAtTheContentMinimum) {
  // The request is below the view's 900 x 600 minimum, and the window must stop there rather than
  // clip the view.
  window.resize(400, 300);
  EXPECT_GE(content->width(), 900);
  EXPECT_GE(content->height(), 600);
}

TEST_F(MainViewTest, TheHintFloatsAtTheCentreOfTheWorkspace) {
  const EmptySongHint& hint = *content->hint();
  ASSERT_TRUE(hint.isVisible());
  // Both centres are integer points, so an odd amount of spare space leaves an offset of one.
  const QPointF offset = QPointF(centreOf(hint) - centreOf(*content->pianoRoll()));
  EXPECT_LE(offset.manhattanLength(), 1);  // whole points around an odd remainder
  const QSize first = hint.firstLine()->sizeHint();
  const QSize second = hint.secondLine()->sizeHint();
  // The wider line sets the width and both lines add to the height, so the box follows its texts
  // instead of having a fixed size.
  EXPECT_EQ(hint.size(), QSize(std::max(first.width(), second.width()) + 44, first.height() + 8 + second.height() + 44));
  EXPECT_EQ(hint.firstLine()->displayText(), "CLICK GRID TO ADD A NOTE");
  EXPECT_EQ(hint.secondLine()->displayText(), "SPACE TO PLAY");
  EXPECT_EQ(hint.firstLine()->color(), Palette::textDim);
  EXPECT_EQ(hint.firstLine()->font().pixelSize(), 13);
  const QImage image = testkit::renderWidget(*content);
  const QPoint corner = hint.mapTo(content, QPoint());
  EXPECT_EQ(testkit::colorAt(image, QPointF(corner) + QPointF(0.5, 5.5)), Palette::line);
  // The fill is compared with a tolerance of 1, unlike the border above, which must match exactly.
  EXPECT_TRUE(testkit::near(testkit::colorAt(image, QPointF(corner) + QPointF(5.5, 5.5)), Palette::well, 1));
}

TEST_F(MainViewTest, TheHintShowsExactlyWhileNoChannelHasANote) {
  vm.setSelectedChannelIndex(2);
  vm.addNote(60, 0);
  EXPECT_FALSE(content->hint()->isVisible());
  vm.undo();
  EXPECT_TRUE(content->hint()->isVisible());
  vm.setSelectedChannelIndex(3);
  vm.addNote(1, 0);
  vm.setSelectedChannelIndex(0);  // an empty melodic grid, but the song has notes
  EXPECT_FALSE(content->hint()->isVisible());
  vm.setSelectedChannelIndex(3);
  // editedNotes() follows the selected channel, so channel 3 is selected again before its note is
  // looked up.
  vm.deleteNote(vm.editedNotes()[0].id);
  EXPECT_TRUE(content->hint()->isVisible());
}

TEST_F(MainViewTest, APressThroughTheHintAddsANoteOnTheGrid) {
  const QPoint point = centreOf(*content->hint());
  QWidget* const target = content->childAt(point);  // how Qt routes a press
  // childAt skips widgets that are transparent to the mouse, so it finds the canvas under the
  // hint. This check matters because press() sends to the given widget and would not notice a hint
  // in the way.
  ASSERT_EQ(target, content->pianoRoll()->canvas());
  const QPointF onCanvas = target->mapFrom(content, point);
  testkit::press(*target, onCanvas);
  testkit::release(*target, onCanvas);
  ASSERT_EQ(vm.editedNotes().size(), 1u);
  const auto g = content->pianoRoll()->layout();
  // The expected pitch and start come from the roll's own geometry at the same point, so the test
  // does not depend on zoom or scroll position.
  EXPECT_EQ(vm.editedNotes()[0].pitch, g.pitchOfRow(g.rowAt(onCanvas.y())));
  EXPECT_EQ(vm.editedNotes()[0].start, g.columnAt(onCanvas.x()));
  EXPECT_FALSE(content->hint()->isVisible());
}

TEST_F(MainViewTest, TheTitleCarriesTheUnsavedMark) {
  EXPECT_EQ(window.windowTitle(), "Untitled");
  vm.addNote(60, 0);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Untitled \u2022"));
  const testkit::TempDir folder;
  // The queued path answers the save dialog, so no real dialog opens. The new title is the file
  // name without its extension.
  harness.dialogs->saveAnswers.push_back(folder / "Song.varkoon");
  vm.save();
  EXPECT_EQ(window.windowTitle(), "Song");
  vm.addNote(62, 4);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Song \u2022"));
}

TEST_F(MainViewTest, TheTitleGoesToAWindowThatTakesTheContentLater) {
  // The edit comes before the second view exists, so that view cannot rely on a change notice and
  // must set the title when it joins its window.
  vm.addNote(60, 0);
  QMainWindow other;
  auto* later = new MainView(vm);
  other.setCentralWidget(later);
  other.show();
  EXPECT_EQ(other.windowTitle(), QStringLiteral("Untitled \u2022"));
}

TEST_F(MainViewTest, AnAlertShowsTheMessageUntilOK) {
  vm.setAlertMessage("Could not save: disk full");
  // The pointer is used again for the second message below, so the alert has to reuse one box and
  // not delete it on closing.
  QMessageBox* box = content->alert().box();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isVisible());
  EXPECT_EQ(box->windowTitle(), "Varkoon");
  EXPECT_EQ(box->text(), "Could not save: disk full");
  EXPECT_EQ(box->windowModality(), Qt::WindowModal);
  ASSERT_EQ(box->buttons().size(), 1);
  EXPECT_EQ(box->buttons()[0]->text(), "OK");
  box->buttons()[0]->click();
  // Closing the box must clear the message in the view model as well, or the model would still
  // hold an alert that is no longer shown.
  EXPECT_FALSE(vm.alertMessage());
  EXPECT_FALSE(box->isVisible());

  vm.setAlertMessage("Export failed: no room");
  EXPECT_TRUE(box->isVisible());
  EXPECT_EQ(box->text(), "Export failed: no room");
  // This route skips the OK button, so the message has to be cleared on any closing and not just
  // on a button click.
  box->reject();  // Escape or the close button
  EXPECT_FALSE(vm.alertMessage());
  EXPECT_FALSE(box->isVisible());
}

TEST_F(MainViewTest, AClearedMessageClosesTheAlert) {
  vm.setAlertMessage("Could not open that project: bad file");
  vm.setAlertMessage(std::nullopt);
  EXPECT_FALSE(content->alert().box()->isVisible());
}

TEST_F(MainViewTest, AnEmptyCellOfASongWithNotesShowsTheHintUntilItsFirstNote) {
  vm.addNote(60, 0);
  vm.songCommand(SongCommand::insertSlot);  // slot 1, empty, selected
  ASSERT_EQ(vm.songEditor().slot(), 1u);
  EXPECT_TRUE(content->hint()->isVisible());
  EXPECT_EQ(content->hint()->secondLine()->displayText(), "THE FIRST NOTE MAKES A PATTERN");
  // The note creates a pattern in the selected cell, which ends the empty state there but not for
  // other channels of slot 1, as the next selection shows.
  vm.addNote(62, 4);
  EXPECT_FALSE(content->hint()->isVisible());
  vm.selectCell({1, 1});
  EXPECT_TRUE(content->hint()->isVisible());
  vm.selectCell({0, 1});  // an empty pattern is no empty cell
  EXPECT_FALSE(content->hint()->isVisible());
}

TEST_F(MainViewTest, AClickOnABarOfTheRulerPlaysFromThatBarOfTheSelectedSlot) {
  vm.songCommand(SongCommand::duplicateSlot);  // slot 1 selected
  const BarRuler& ruler = *content->ruler();
  // The middle between two bar lines avoids any doubt about which bar an edge belongs to. Bars
  // count from 0, so this is the third.
  const double x = (ruler.barX(2) + ruler.barX(3)) / 2;
  ASSERT_EQ(ruler.barAt(x), 2);
  EXPECT_EQ(ruler.barAt(10), std::nullopt) << "beside the keys";
  testkit::click(*content->ruler(), {x, 8});
  ASSERT_TRUE(vm.isPlaying());
  // The playhead is read after the device has rendered a block and the harness clock has moved by
  // one playhead interval.
  harness.device->render(256);
  harness.clock->advance(ProjectViewModel::playheadInterval);
  // The song playhead counts from the start of the song, so it includes the whole of slot 0; the
  // slot playhead below counts from the start of its own slot.
  EXPECT_EQ(vm.playhead(), vm.project().totalTicks() + 2 * Project::ticksPerBar);
  EXPECT_EQ(vm.slotPlayhead(), 2 * Project::ticksPerBar);
}

TEST_F(MainViewTest, TheTransportZoomReachesThePianoRoll) {
  EXPECT_EQ(content->zoom(), 1.0);
  const int before = content->pianoRoll()->canvas()->width();
  content->transport()->zoomIn();
  EXPECT_EQ(content->zoom(), 1.25);
  EXPECT_EQ(content->pianoRoll()->zoom(), 1.25);
  // Canvas widths are whole points, so the scaled width may differ by one from the exact product.
  EXPECT_NEAR(content->pianoRoll()->canvas()->width(), before * 1.25, 1);
  EXPECT_DOUBLE_EQ(content->strip()->canvas()->geometry().slotWidth, StripGeometry::baseSlotWidth * 1.25);
}

}  // namespace
}  // namespace varkoon

namespace varkoon {
namespace {

// The parts of each watched widget painted since the last clear.
class PaintRecorder : public QObject {
 public:
  void watch(QWidget& widget) {
    widget.installEventFilter(this);
    // Creates an empty entry, so a widget that has not painted reads as an empty region. painted()
    // uses at(), which throws for a widget that is not watched.
    painted_[&widget];
  }
  void clear() {
    // Empties the regions but keeps the keys, so the watched widgets stay known.
    for (auto& [widget, region] : painted_) region = QRegion();
  }
  const QRegion& painted(QWidget& widget) const { return painted_.at(&widget); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint)
      painted_[static_cast<QWidget*>(watched)] += static_cast<QPaintEvent*>(event)->region();
    // False lets the paint event go on to the widget, so recording does not change what is drawn.
    return false;
  }

 private:
  std::map<QWidget*, QRegion> painted_;
};

Project twoNoteSong() {
  Project song;
  // The arguments are pitch, start tick and length: ticks 8 to 12 and 40 to 42. The notes lie far
  // apart, so repainting one does not touch the other.
  song.channels[0].notesToEdit(0) = {makeNote(72, 8, 4), makeNote(60, 40, 2)};
  return song;
}

class MainViewRepaintTest : public MainViewTest {
 protected:
  // The song is passed to the base fixture, so the view is built with its notes already present.
  MainViewRepaintTest() : MainViewTest(twoNoteSong()) {
    canvas = content->pianoRoll()->canvas();
    keys = content->pianoRoll()->keyColumn();
    recorder.watch(*canvas);
    recorder.watch(*keys);
    recorder.watch(*content->channelBar());
    for (int i = 0; i < content->channelBar()->cardCount(); ++i) recorder.watch(*content->channelBar()->card(i));
    recorder.watch(*content->channelBar()->inspector());
    recorder.watch(*content->strip()->canvas());
    // The first display paints everything; settling here lets the tests begin with empty regions.
    settle();
  }

  void settle() {
    // Pending paints must run before the clear, or they would be charged to the change that
    // follows.
    QApplication::processEvents();
    recorder.clear();
  }

  bool nothingButTheCanvasPainted() {
    // Answers for the keys, the bar, its inspector and, below, its cards. The strip is watched too
    // but is left out, since it does show notes.
    if (!recorder.painted(*keys).isEmpty() || !recorder.painted(*content->channelBar()).isEmpty() ||
        !recorder.painted(*content->channelBar()->inspector()).isEmpty())
      return false;
    for (int i = 0; i < content->channelBar()->cardCount(); ++i)
      if (!recorder.painted(*content->channelBar()->card(i)).isEmpty()) return false;
    return true;
  }

  PaintRecorder recorder;
  PianoRollCanvas* canvas = nullptr;
  QWidget* keys = nullptr;
};

// A drag step repaints the old and new places of the note on the canvas,
// and nothing of the keys or the channel bar; an undo repaints it all.
TEST_F(MainViewRepaintTest, ANoteEditRepaintsOnlyWhereTheNoteWasAndIs) {
  // Taken by value, so the ids and the second note's old place stay available while the edit
  // changes the song.
  const Note dragged = vm.editedNotes()[0];
  const Note other = vm.editedNotes()[1];
  const QSize canvasSize = canvas->size();
  // The edit stays open over all three steps, and a single undo after it ends takes them back
  // together.
  auto edit = vm.beginEdit();
  struct Step {
    int64_t pitch;
    int64_t start;
  };
  for (const Step step : {Step{73, 9}, Step{73, 10}, Step{75, 10}}) {
    SCOPED_TRACE(step.start);
    // Copied before the update, since the old place must be repainted as well or the note would
    // leave a trace there.
    const Note was = *vm.note(dragged.id);
    edit.updateNote(dragged.id, step.pitch, step.start, std::nullopt);
    QApplication::processEvents();
    const PianoRollGeometry g = canvas->layout();
    // The permitted area is the box around the old and new places, rounded outward to whole pixels
    // and widened by 3 for what is drawn just outside a note.
    const QRect reach = g.noteRect(was).united(g.noteRect(*vm.note(dragged.id))).toAlignedRect().adjusted(-3, -3, 3, 3);
    const QRegion painted = recorder.painted(*canvas);
    EXPECT_FALSE(painted.isEmpty());
    EXPECT_TRUE(QRegion(reach).contains(painted.boundingRect())) << "painted beyond the note";
    EXPECT_FALSE(painted.intersects(g.noteRect(other).toAlignedRect()));
    EXPECT_TRUE(nothingButTheCanvasPainted());
    EXPECT_EQ(canvas->size(), canvasSize);
    // Clearing here keeps the next step from being judged by this step's paint.
    recorder.clear();
  }
  edit.end();
  vm.undo();
  QApplication::processEvents();
  // Undo is expected to repaint the whole visible canvas, so the check compares with the visible
  // region and not with the canvas size.
  EXPECT_EQ(recorder.painted(*canvas).boundingRect(), canvas->visibleRegion().boundingRect());
}

// A note that starts inside a longer one cuts it short; the longer note's
// silent rest is repainted as it comes and as it goes, though that note
// itself did not change.
TEST_F(MainViewRepaintTest, ACutShortNotesRestIsRepaintedWhenTheCutComesAndGoes) {
  const Note held = vm.editedNotes()[0];
  const Note cutter = vm.editedNotes()[1];
  {
    // The block ends the edit by destroying it, before the settling and the later edit begin.
    auto edit = vm.beginEdit();
    edit.updateNote(held.id, std::nullopt, std::nullopt, 16);  // ticks 8 to 24
  }
  settle();
  const PianoRollGeometry g = canvas->layout();
  const QRectF longNote = g.noteRect(*vm.note(held.id));
  // Gives the long note's box from a tick to its end, shrunk by one pixel on each side so that
  // edge pixels are not required.
  const auto restFrom = [&](int64_t tick) {
    return QRectF(QPointF(g.x(tick), longNote.top()), longNote.bottomRight()).toAlignedRect().adjusted(1, 1, -1, -1);
  };
  {
    auto edit = vm.beginEdit();
    edit.updateNote(cutter.id, 60, 12, std::nullopt);  // ticks 12 to 14, a row below
  }
  QApplication::processEvents();
  // The region must contain the rest but may be larger, since the moved note is repainted too.
  // From tick 12 on, the long note is cut and silent until 24.
  EXPECT_TRUE(recorder.painted(*canvas).contains(restFrom(12))) << "the rest from the cut to the end";
  recorder.clear();
  // With the cutting note gone, ticks 12 to 24 sound again and must lose their silent look.
  vm.deleteNote(cutter.id);
  QApplication::processEvents();
  EXPECT_TRUE(recorder.painted(*canvas).contains(restFrom(12))) << "sounding to its end again";
}

// A selection change repaints the notes whose ring comes or goes, each on
// its own, and every visible pixel it changes lies inside what was repainted.
// A key played repaints its own key and nothing else, on and off.
TEST_F(MainViewRepaintTest, AKeyPlayedRepaintsOnlyItsKey) {
  constexpr uint32_t keyE = 18;  // E4 on the keyboard piano
  const PianoRollGeometry g = canvas->layout();
  const QRect key = content->pianoRoll()->keyColumn()->keyRow(static_cast<int>(g.rowOfPitch(64))).toAlignedRect();
  // Hidden parts receive no paint, so a key scrolled out of view would make the comparison below
  // fail for the wrong reason.
  ASSERT_TRUE(keys->visibleRegion().contains(key));
  for (const bool down : {true, false}) {
    SCOPED_TRACE(down);
    recorder.clear();
    if (down)
      vm.liveInput().pianoKeyDown(keyE, false);
    else
      vm.liveInput().pianoKeyUp(keyE);
    QApplication::processEvents();
    // Equality works both ways: the whole key is repainted and nothing beside it, when it goes
    // down and when it comes up.
    EXPECT_EQ(recorder.painted(*keys), QRegion(key));
    EXPECT_TRUE(recorder.painted(*canvas).isEmpty());
  }
}

TEST_F(MainViewRepaintTest, ASelectionChangeRepaintsOnlyTheNotesWhoseRingChanged) {
  const Note first = vm.editedNotes()[0];
  const Note second = vm.editedNotes()[1];
  vm.setSelection({second.id});  // the inspector shows a note's settings from here on
  settle();
  const PianoRollGeometry g = canvas->layout();
  const QRegion visible = canvas->visibleRegion();
  const auto reach = [&](const Note& n) { return g.noteRect(n).toAlignedRect().adjusted(-3, -3, 3, 3); };
  // The cases run in sequence, each starting from the selection the one before it left: from
  // {second}, adding the first changes the first note's ring alone, and a swap changes both.
  const struct {
    const char* name;
    ProjectViewModel::Selection selection;
    std::vector<Note> changed;
  } cases[] = {{"add one", {first.id, second.id}, {first}},
               {"drop one", {second.id}, {first}},
               {"swap", {first.id}, {first, second}},
               {"swap back", {second.id}, {first, second}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage before = testkit::renderWidget(*canvas);
    // Rendering the image above sends paint events as well, so the record is cleared after it and
    // before the change.
    recorder.clear();
    vm.setSelection(c.selection);
    QApplication::processEvents();
    // A copy, because the second render further down paints the canvas again and would add to the
    // recorded region.
    const QRegion painted = recorder.painted(*canvas);
    QRegion allowed;
    for (const Note& n : c.changed) {
      allowed += reach(n);
      // What is left after subtracting the painted area from the visible part of the note must be
      // empty, which means the note was repainted completely.
      EXPECT_TRUE(QRegion(g.noteRect(n).toAlignedRect()).intersected(visible).subtracted(painted).isEmpty())
          << "the changed note";
    }
    EXPECT_TRUE(painted.subtracted(allowed).isEmpty()) << "painted beyond the changed notes";
    const QImage after = testkit::renderWidget(*canvas);
    for (int y = 0; y < after.height(); ++y)
      for (int x = 0; x < after.width(); ++x)
        if (before.pixel(x, y) != after.pixel(x, y) && visible.contains(QPoint(x, y))) {
          // Compares real pixels, so a change drawn outside the repainted area is found even if
          // the allowed margin is wrong. The assertion stops at the first bad pixel.
          ASSERT_TRUE(painted.contains(QPoint(x, y))) << x << "," << y;
        }
  }
}

// The strip repaints the row of the edited channel, and the two slots a new
// selection involves.
TEST_F(MainViewRepaintTest, TheStripRepaintsOnlyTheRowOrTheSlotsThatChanged) {
  vm.songCommand(SongCommand::duplicateSlot);
  vm.songCommand(SongCommand::duplicateSlot);  // three slots, the last selected
  vm.selectCell({0, 0});
  settle();
  StripCanvas& strip = *content->strip()->canvas();
  const StripGeometry g = strip.geometry();
  vm.addNote(64, 20);
  QApplication::processEvents();
  // Within the row: the new note's place in each cell showing the pattern.
  const QRect painted = recorder.painted(strip).boundingRect();
  EXPECT_FALSE(painted.isEmpty());
  // Containment is enough here, because just the changed spots of the row need repainting.
  EXPECT_TRUE(g.rowRect(0).toAlignedRect().contains(painted)) << painted.x() << "," << painted.y();
  settle();
  // Pulse 2: the wave channel's timbre line is taller and would move the strip.
  vm.selectCell({1, 1});
  QApplication::processEvents();
  // Both the slot that loses the selection and the one that gains it are repainted in full height,
  // and the third slot is left alone.
  EXPECT_EQ(recorder.painted(strip).boundingRect(), g.columnRect(0).united(g.columnRect(1)).toAlignedRect());
  settle();
  vm.setTempo(150);
  QApplication::processEvents();
  // The tempo is not shown on the strip, so it must stay unpainted.
  EXPECT_TRUE(recorder.painted(strip).isEmpty());
}

// A setting of a channel or the song repaints nothing of the roll, which
// does not show it; a new grid or length does.
TEST_F(MainViewRepaintTest, ASettingTheRollDoesNotShowLeavesTheRollUnpainted) {
  QWidget& ruler = *content->ruler();
  recorder.watch(ruler);
  // The two flags say whether the roll and the ruler must repaint. They are checked in both
  // directions, so a missing repaint fails as much as a needless one.
  const struct {
    const char* name;
    std::function<void()> change;
    bool rollShowsIt;
    bool rulerShowsIt;
  } cases[] = {
      {"tempo", [&] { vm.setTempo(150); }, false, false},
      {"volume", [&] { vm.setVolume(3, 0); }, false, false},
      {"mute", [&] { vm.toggleMute(0); }, false, false},
      {"duty", [&] { vm.setDuty(Duty::d25, 0); }, false, false},
      {"wave", [&] { vm.setWavePreset(WavePreset::soft, 2); }, false, false},
      {"envelope", [&] { vm.setEnvelope(EnvelopeShape{.attack = 0.1}, 0); }, false, false},
      {"loop", [&] { vm.toggleLoop(); }, false, false},
      {"grid", [&] { vm.setGrid(GridDivision::eighth); }, true, false},
      {"bars", [&] { vm.setBars(8); }, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the paint of the case before, since the cases share one view and their changes stay
    // in force.
    settle();
    c.change();
    QApplication::processEvents();
    EXPECT_EQ(recorder.painted(*canvas).isEmpty(), !c.rollShowsIt);
    if (!c.rollShowsIt) {  // a new length lays the roll out anew
      EXPECT_TRUE(recorder.painted(*keys).isEmpty());
    }
    EXPECT_EQ(recorder.painted(ruler).isEmpty(), !c.rulerShowsIt);
  }
}

// The channel bar repaints a card only when what the card shows changed.
// A drum's new name shows on its key at once.
TEST_F(MainViewRepaintTest, ADrumsNewNameRepaintsTheKeys) {
  // The noise channel is selected first because its keys carry drum names; the switch repaints the
  // keys itself and is settled before the renaming.
  vm.setSelectedChannelIndex(3);
  settle();
  vm.instruments().rename("thud");
  QApplication::processEvents();
  EXPECT_FALSE(recorder.painted(*keys).isEmpty());
}

TEST_F(MainViewRepaintTest, ASettingRepaintsOnlyTheCardThatShowsIt) {
  ChannelBarView& bar = *content->channelBar();
  vm.setTempo(150);
  QApplication::processEvents();
  for (int i = 0; i < bar.cardCount(); ++i) EXPECT_TRUE(recorder.painted(*bar.card(i)).isEmpty()) << i;
  EXPECT_TRUE(recorder.painted(*bar.inspector()).isEmpty());
  // No clear is needed before this step, as the checks above have shown the cards' regions to be
  // empty.
  vm.toggleMute(2);
  QApplication::processEvents();
  // Card 2 must have painted and the other cards not, so the comparison expects emptiness for all
  // but that index.
  for (int i = 0; i < bar.cardCount(); ++i) EXPECT_EQ(recorder.painted(*bar.card(i)).isEmpty(), i != 2) << i;
}

}  // namespace
}  // namespace varkoon
