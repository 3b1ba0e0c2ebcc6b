/*
 * Drives a shown transport bar with mouse and key events and checks what it draws, what it writes
 * into the view model and how it follows that model back. The fixture owns the view model harness
 * and a zoom value that the bar reaches only through two callbacks; a new song has tempo 120, 4
 * bars, a 1/16 grid and an empty undo stack. A tempo edit opens on a click, gets the keyboard one
 * event-loop turn later and ends on Return, loss of focus, a press elsewhere or commitTempo. The
 * undo count tells whether an action really changed the song.
 */
#include "ui/panels/TransportView.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <string>

#include "ui/widgets/PlainButton.hpp"
#include "ui/panels/TempoControl.hpp"
#include "ui/panels/TransportStatus.hpp"
#include "ui/widgets/Palette.hpp"
#include "ui/widgets/PixelButton.hpp"
#include "ui/widgets/PixelIcon.hpp"
#include "ui/widgets/PixelLabel.hpp"
#include "ui/widgets/PixelSegments.hpp"
#include "ui/widgets/support/WidgetProbe.hpp"
#include "viewmodel/support/ViewModelHarness.hpp"

namespace varkoon {
namespace {

using testkit::colorAt;

// The highlight of the bar is the first pulse channel's accent; the playing button's fill and the
// tempo field's border are compared with it.
const QColor yellow = Palette::accent(ChannelKind::pulse1);

void clickCentre(QWidget& widget) { testkit::click(widget, QRectF(widget.rect()).center()); }

// A shown, active bar on a fresh view model; the zoom lives here, as the main window's would.
class TransportViewTest : public ::testing::Test {
 protected:
  // At 1200 wide the gaps have their full size, which the layout test measures. The window must be
  // active because Qt gives a widget keyboard focus only in an active window, and several tests
  // read hasFocus. A constructor can't use ASSERT, which returns from the function, so a failed
  // activation is reported and the test goes on.
  TransportViewTest() {
    view.resize(1200, 46);
    view.show();
    view.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&view));
  }

  ProjectViewModel& vm() { return *harness.vm; }
  TempoControl& tempo() { return *view.tempoControl(); }
  QLineEdit& field() { return *tempo().field(); }
  // Tests compare this before and after an action: an unchanged count means that no step was
  // recorded.
  size_t undoCount() { return vm().undoStack().size(); }

  // A click on the number, then the event-loop turn that moves the keyboard into the field.
  void startEditing() {
    // The field opens during the click but gets focus only from the event loop. Without the extra
    // turn a later clearFocus would have no focus to take away, and so nothing to commit.
    clickCentre(*tempo().display());
    QApplication::processEvents();
  }

  void typeAndReturn(const QString& text) {
    field().setText(text);
    QTest::keyClick(&field(), Qt::Key_Return);
  }

  // Order matters from here on: the view is built from the view model and the zoom, so both are
  // declared before it. Members are destroyed in reverse, so the view goes first, while the view
  // model it refers to still exists.
  testkit::ViewModelHarness harness;
  double zoom = 1.0;
  // Counts each call of the setter, also one that writes the value already held.
  int zoomWrites = 0;
  // The pair is a getter and a setter. Both capture the fixture, so a test can read the zoom here
  // right after a click.
  TransportView view{vm(), {[this] { return zoom; }, [this](const double& z) {
                              zoom = z;
                              ++zoomWrites;
                            }}};
};

TEST_F(TransportViewTest, IsOnePanelRowFortySixHighWithZoomAtTheRightEdge) {
  const QImage image = testkit::renderWidget(view);
  EXPECT_EQ(view.height(), 46);
  EXPECT_EQ(colorAt(image, {3, 3}), Palette::panel);
  // QRect::right() is x + width - 1, so one is added to get the edge just past a widget and one
  // taken off to get the gap between two. Here the button must end at 1200 - 14 = 1186.
  EXPECT_EQ(view.zoomInButton()->geometry().right() + 1, view.width() - 14);
  EXPECT_EQ(view.zoomInButton()->x() - view.zoomOutButton()->geometry().right() - 1, 5);
  // Play and stop: 2-point glyphs padded 10, at least 24 high, 5 apart and centred in the bar.
  EXPECT_EQ(view.playButton()->size(), QSize(28, 24));
  EXPECT_EQ(view.stopButton()->size(), QSize(34, 24));
  EXPECT_EQ(view.stopButton()->x() - view.playButton()->geometry().right() - 1, 5);
  // Centred: (46 - 24) / 2 = 11.
  EXPECT_EQ(view.playButton()->y(), 11);
  EXPECT_EQ(tempo().display()->width(), 46);
  // The first divider, 14 after the stop button: 1 × 22 in line.
  const int dividerX = view.stopButton()->geometry().right() + 1 + 14;
  // Centred in 46, the 22 points of the divider run from 12 to 34. So 12.5 is the middle of its
  // first pixel and 11.5 lies just above it, and 1.5 to the right is already past its single
  // column.
  EXPECT_EQ(colorAt(image, {dividerX + 0.5, 23}), Palette::line);
  EXPECT_EQ(colorAt(image, {dividerX + 0.5, 12.5}), Palette::line);
  EXPECT_EQ(colorAt(image, {dividerX + 0.5, 11.5}), Palette::panel);
  EXPECT_EQ(colorAt(image, {dividerX + 1.5, 23}), Palette::panel);
  EXPECT_EQ(tempo().x(), dividerX + 1 + 14);
}

TEST_F(TransportViewTest, AtTheWindowsMinimumWidthTheGapsCloseUpInsteadOfClipping) {
  view.setMinimumWidth(900);  // as inside the main window, whose minimum it is
  view.resize(900, 46);
  QApplication::processEvents();
  ASSERT_EQ(view.width(), 900);
  EXPECT_EQ(view.zoomInButton()->geometry().right() + 1, 900 - 14);
  // The pickers may touch but not overlap, and neither may be narrower than its size hint: the
  // space between them shrinks, not the controls.
  EXPECT_GE(view.gridPicker()->x(), view.barsPicker()->geometry().right() + 1);
  EXPECT_GE(view.barsPicker()->width(), view.barsPicker()->sizeHint().width());
  EXPECT_GE(view.gridPicker()->width(), view.gridPicker()->sizeHint().width());
  // Widening again must bring back the full gaps, so the squeeze leaves nothing behind.
  view.resize(1200, 46);
  QApplication::processEvents();
  EXPECT_EQ(view.stopButton()->x() - view.playButton()->geometry().right() - 1, 5);
  EXPECT_EQ(tempo().x() - (view.stopButton()->geometry().right() + 1), 14 + 1 + 14);
}

// What the status line says, and that saying it moves no control.
TEST_F(TransportViewTest, TheStatusLineSpeaksInTheFreeSpaceAndMovesNothing) {
  // Takes four controls spread along the bar, on both sides of the status line, so that one
  // comparison shows whether a text pushed any of them.
  const auto controls = [this] {
    return std::vector<QRect>{view.playButton()->geometry(), view.loopButton()->geometry(),
                              view.gridPicker()->geometry(), view.zoomOutButton()->geometry()};
  };
  const auto before = controls();
  TransportStatus& status = *view.status();
  EXPECT_EQ(status.text(), "");
  EXPECT_GT(status.geometry().left(), view.gridPicker()->geometry().right());
  EXPECT_LT(status.geometry().right(), view.zoomOutButton()->x());

  vm().setLoopSelectedSlot(true);
  EXPECT_EQ(status.text(), "Looping slot 1");
  // Makes the device refuse to start, so play() takes its failure path. The loop message still
  // applies but the error outranks it.
  harness.device->startError = "Audio target 'nonexistent' not available";
  vm().play();
  EXPECT_EQ(status.text(), "No sound: Audio target 'nonexistent' not available");
  EXPECT_EQ(status.toolTip(), status.text());
  EXPECT_EQ(status.color(), Palette::accent(ChannelKind::noise));
  // A report covers the lasting message only for a time; the wait further down allows up to 5000
  // ms for the error to return.
  status.report("Exported song.wav (0:08)", 20);
  EXPECT_EQ(status.text(), "Exported song.wav (0:08)");
  QApplication::processEvents();
  // Compared after an event-loop turn, since a layout change caused by the new text would be
  // carried out there.
  EXPECT_EQ(controls(), before);
  EXPECT_TRUE(QTest::qWaitFor([&] { return status.text().startsWith("No sound"); }, 5000))
      << "the report gives way to what lasts";
  // With the device working, playing again clears the error and uncovers the loop message, which
  // was true all along. Turning the loop off then leaves nothing to say.
  harness.device->startError = std::nullopt;
  vm().play();
  EXPECT_EQ(status.text(), "Looping slot 1");
  vm().setLoopSelectedSlot(false);
  EXPECT_EQ(status.text(), "");
}

TEST_F(TransportViewTest, ButtonsCarryTheirToolTips) {
  EXPECT_EQ(view.playButton()->toolTip(), "Play (Space)");
  EXPECT_EQ(view.stopButton()->toolTip(), "Stop (Space)");
  EXPECT_EQ(view.loopButton()->toolTip(), "Loop the pattern (Ctrl+L)");
  // The range named here is the one that typed tempos are clamped to.
  EXPECT_EQ(tempo().display()->toolTip(), QString::fromUtf8("Click to type a tempo (40–300)"));
}

TEST_F(TransportViewTest, PlayButtonIsYellowWithADarkIconOnlyWhilePlaying) {
  // The cast is unchecked: it relies on the play button holding a PixelIcon as its content.
  auto* const icon = static_cast<PixelIcon*>(view.playButton()->content());
  // A spot near the corner, well outside the glyph with its padding of 10, so it samples the
  // button's fill and not the icon.
  const QPointF fill{2.5, 2.5};
  EXPECT_EQ(colorAt(view.playButton()->grab().toImage(), fill), Palette::panel);
  clickCentre(*view.playButton());
  ASSERT_TRUE(vm().isPlaying());
  EXPECT_TRUE(view.playButton()->isActive());
  EXPECT_EQ(icon->color(), Palette::background);
  EXPECT_EQ(colorAt(view.playButton()->grab().toImage(), fill), yellow);
  EXPECT_FALSE(view.stopButton()->isActive());
  clickCentre(*view.stopButton());
  EXPECT_FALSE(vm().isPlaying());
  EXPECT_FALSE(view.playButton()->isActive());
  EXPECT_EQ(icon->color(), Palette::text);
}

// One typed text and the tempo it should leave. The song starts at 120, so an expected 120 means
// that the text was dropped.
struct TempoCase {
  const char* text;
  int64_t tempo;
};

TEST(TransportTempoEntryTest, CommitsWhatReadsAsATempoAndDropsTheRest) {
  // Blanks around the number and a leading plus are accepted, and a number out of range is
  // clamped: 500 becomes 300, -5 becomes 40. A blank inside, a decimal point, a trailing letter, a
  // lone sign, nothing at all, or a number too big for 64 bits leaves the tempo as it was.
  const TempoCase cases[] = {
      {" 150 ", 150}, {"500", 300}, {"-5", 40},  {"0", 40},       {"+90", 90}, {"12a", 120},
      {"1 20", 120},  {"120.5", 120}, {"+", 120}, {"", 120}, {"99999999999999999999", 120},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    // Each case gets its own song, so the tempo starts at 120 and the undo count can only be 0 or
    // 1.
    testkit::ViewModelHarness harness;
    ProjectViewModel& vm = *harness.vm;
    TransportView view{vm, {[] { return 1.0; }, [](const double&) {}}};
    view.show();
    TempoControl& tempo = *view.tempoControl();
    // No event-loop turn follows, unlike in startEditing: the key is sent straight to the field,
    // which needs no focus for that.
    clickCentre(*tempo.display());
    tempo.field()->setText(text);
    QTest::keyClick(tempo.field(), Qt::Key_Return);
    EXPECT_EQ(vm.project().tempo, expected);
    // Dropped text must leave no undo step. An accepted one leaves exactly one, clamped or not.
    EXPECT_EQ(vm.undoStack().size(), expected == 120 ? 0u : 1u);
    EXPECT_FALSE(tempo.isEditingTempo());
    EXPECT_FALSE(vm.isEditingText());
    EXPECT_TRUE(tempo.display()->isVisible());
    EXPECT_FALSE(tempo.field()->isVisible());
    // The number is checked too, as it has to show the clamped tempo and not the typed text.
    EXPECT_EQ(tempo.displayLabel()->text(), QString::number(expected));
  }
}

TEST_F(TransportViewTest, ClickOnTheNumberGivesTheFieldTheKeyboardWithTheOldValue) {
  // A value other than the starting 120 proves that the field is filled from the song as it is
  // now.
  vm().setTempo(133);
  clickCentre(*tempo().display());
  EXPECT_TRUE(tempo().isEditingTempo());
  EXPECT_TRUE(vm().isEditingText());
  EXPECT_TRUE(field().isVisible());
  EXPECT_FALSE(tempo().display()->isVisible());
  EXPECT_EQ(field().text(), "133");
  EXPECT_FALSE(field().hasFocus());  // not before the next event-loop turn
  QApplication::processEvents();
  EXPECT_TRUE(field().hasFocus());
  QTest::keyClicks(&field(), "98");  // the old value is selected, so typing replaces it
  // Enter is the keypad's key; the other tests commit with Return, and both must work.
  QTest::keyClick(&field(), Qt::Key_Enter);
  EXPECT_EQ(vm().project().tempo, 98);
}

TEST_F(TransportViewTest, EntryFieldIsAWellWithAYellowBorder) {
  startEditing();
  // As wide as the number it replaces, so opening the field shifts nothing beside it.
  EXPECT_EQ(field().width(), 46);
  EXPECT_FALSE(field().hasFrame());
  EXPECT_EQ(field().alignment(), Qt::AlignCenter);
  EXPECT_EQ(field().textMargins().top(), 3);
  EXPECT_EQ(field().textMargins().bottom(), 3);
  EXPECT_EQ(field().font().pixelSize(), 13);
  EXPECT_TRUE(field().font().bold());
  EXPECT_TRUE(field().placeholderText().isEmpty());
  const QImage image = field().grab().toImage();
  // Samples the middle of the first and of the last pixel of a field 46 wide, so two opposite
  // corners of the border are covered; 1.5 is the first pixel inside it.
  EXPECT_EQ(colorAt(image, {0.5, 0.5}), yellow);
  EXPECT_EQ(colorAt(image, {45.5, field().height() - 0.5}), yellow);
  EXPECT_EQ(colorAt(image, {1.5, 1.5}), Palette::well);
}

TEST_F(TransportViewTest, LosingFocusOrAPressElsewhereCommits) {
  startEditing();
  field().setText("150");
  // Nothing is typed after the text is set: giving up the focus is itself the commit.
  field().clearFocus();
  EXPECT_EQ(vm().project().tempo, 150);
  EXPECT_FALSE(tempo().isEditingTempo());
  EXPECT_FALSE(vm().isEditingText());

  startEditing();
  field().setText("160");
  // The segments take no focus, yet the press ends the edit before the click acts.
  auto* const eightBars = view.barsPicker()->segment(3);
  // The segment for 8 bars. One click has to do two things, so both results are checked: the tempo
  // is stored and the click still reaches the picker.
  QTest::mouseClick(eightBars, Qt::LeftButton, {}, eightBars->rect().center());
  EXPECT_EQ(vm().project().tempo, 160);
  EXPECT_EQ(vm().project().bars, 8);
  EXPECT_FALSE(tempo().isEditingTempo());
  EXPECT_FALSE(vm().isEditingText());
}

TEST_F(TransportViewTest, EditingTextFollowsTheFieldsFocus) {
  startEditing();
  ASSERT_TRUE(field().hasFocus());
  EXPECT_TRUE(vm().isEditingText());
  // The flag has to drop together with the focus, or the view model would go on as if text were
  // being typed.
  QTest::keyClick(&field(), Qt::Key_Return);
  EXPECT_FALSE(vm().isEditingText());
  EXPECT_FALSE(field().hasFocus());
}

// Tab reaches the tempo, the bars and the grid, and the keys set each.
TEST_F(TransportViewTest, TheTempoBarsAndGridAreSetFromTheKeyboard) {
  tempo().setFocus(Qt::TabFocusReason);
  // The keys go to the control, not to its field: 120 steps to 121, to 122 and back to 121.
  QTest::keyClick(&tempo(), Qt::Key_Up);
  QTest::keyClick(&tempo(), Qt::Key_Up);
  QTest::keyClick(&tempo(), Qt::Key_Down);
  EXPECT_EQ(vm().project().tempo, 121);
  std::vector<QWidget*> visited;
  // Each Tab is sent to the widget that has the focus at that moment, as a real key would be.
  // Twelve presses are enough to pass both pickers; only that they are reached is checked, not the
  // order.
  for (int i = 0; i < 12; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    visited.push_back(QApplication::focusWidget());
  }
  for (QWidget* picker : {static_cast<QWidget*>(view.barsPicker()), static_cast<QWidget*>(view.gridPicker())})
    EXPECT_NE(std::find(visited.begin(), visited.end(), picker), visited.end());
  view.barsPicker()->setFocus(Qt::TabFocusReason);
  // One segment to the right of 4 bars is 8.
  QTest::keyClick(view.barsPicker(), Qt::Key_Right);
  EXPECT_EQ(vm().project().bars, 8);
  view.gridPicker()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(view.gridPicker(), Qt::Key_Left);
  // Only asks that the grid has left its starting 1/16.
  EXPECT_NE(vm().project().grid, GridDivision::sixteenth);
  tempo().setFocus(Qt::TabFocusReason);
  QTest::keyClick(&tempo(), Qt::Key_Return);
  EXPECT_TRUE(tempo().isEditingTempo()) << "Return types a tempo";
}

TEST_F(TransportViewTest, CommittingTwiceRecordsOneStepAtMost) {
  startEditing();
  field().setText("500");
  // The first call clamps 500 to 300, records it and closes the edit. The second finds no edit
  // open and must do nothing.
  view.commitTempo();
  view.commitTempo();
  EXPECT_EQ(vm().project().tempo, 300);
  EXPECT_EQ(undoCount(), 1u);
  startEditing();
  // Text that isn't a number closes the edit too and keeps the 300 set before, rather than going
  // back to 120.
  field().setText("abc");
  view.commitTempo();
  view.commitTempo();
  EXPECT_EQ(vm().project().tempo, 300);
  EXPECT_EQ(undoCount(), 1u);
}

TEST_F(TransportViewTest, MinusAndPlusStepByOneAndStopAtTheLimits) {
  // Down one from 120, then up two: 119, 120, 121.
  clickCentre(*tempo().minusButton());
  EXPECT_EQ(vm().project().tempo, 119);
  clickCentre(*tempo().plusButton());
  clickCentre(*tempo().plusButton());
  EXPECT_EQ(vm().project().tempo, 121);
  EXPECT_EQ(tempo().displayLabel()->text(), "121");

  vm().setTempo(40);
  // Counted after setTempo, so any step that call records is left out and only the click at the
  // limit is judged.
  const size_t atMinimum = undoCount();
  clickCentre(*tempo().minusButton());
  EXPECT_EQ(vm().project().tempo, 40);
  EXPECT_EQ(undoCount(), atMinimum);
  vm().setTempo(300);
  const size_t atMaximum = undoCount();
  clickCentre(*tempo().plusButton());
  EXPECT_EQ(vm().project().tempo, 300);
  EXPECT_EQ(undoCount(), atMaximum);
}

TEST_F(TransportViewTest, ZoomStepsAQuarterWithinPointSixAndFour) {
  // From 1.0 a quarter less is 0.75; the next would be 0.5 and is held at 0.6, where it stays.
  const double outSteps[] = {0.75, 0.6, 0.6};
  for (const double expected : outSteps) {
    clickCentre(*view.zoomOutButton());
    EXPECT_DOUBLE_EQ(zoom, expected);
  }
  double expected = 0.6;
  while (expected < 4.0) {
    // Repeats the bar's own sum, so both sides carry the same rounding. Starting at 0.6, thirteen
    // full steps reach 3.85 and the fourteenth is cut from 4.1 to 4.0. The ASSERT below ends the
    // loop at the first mismatch.
    expected = std::min(expected + 0.25, 4.0);
    clickCentre(*view.zoomInButton());
    ASSERT_DOUBLE_EQ(zoom, expected);
  }
  EXPECT_DOUBLE_EQ(zoom, 4.0);
  clickCentre(*view.zoomInButton());
  EXPECT_DOUBLE_EQ(zoom, 4.0);
  EXPECT_EQ(zoomWrites, 3 + 14 + 1);  // 0.75, 0.6, 0.6; 0.85 … 3.85, 4.0; 4.0 again
  // Zoom belongs to the window and not to the song, so there is nothing to undo.
  EXPECT_TRUE(vm().undoStack().empty());
}

TEST_F(TransportViewTest, LoopBarsAndGridFollowTheSongAndWriteThroughTheViewModel) {
  EXPECT_TRUE(view.loopButton()->isActive());
  EXPECT_EQ(view.barsPicker()->selectedIndex(), 2);  // 4 bars
  EXPECT_EQ(view.gridPicker()->selectedIndex(), 2);  // 1/16
  EXPECT_EQ(static_cast<PixelLabel*>(view.gridPicker()->segment(0)->content())->text(), "1/4");

  // This click and the next two each record one step, which the count of 3 below confirms.
  clickCentre(*view.loopButton());
  EXPECT_FALSE(vm().project().loop);
  EXPECT_FALSE(view.loopButton()->isActive());
  clickCentre(*view.barsPicker()->segment(4));
  EXPECT_EQ(vm().project().bars, 16);
  clickCentre(*view.gridPicker()->segment(0));
  EXPECT_EQ(vm().project().grid, GridDivision::quarter);
  EXPECT_EQ(undoCount(), 3u);

  // The selected segment again: the operation runs and changes nothing.
  clickCentre(*view.barsPicker()->segment(4));
  EXPECT_EQ(undoCount(), 3u);
  EXPECT_EQ(view.barsPicker()->selectedIndex(), 4);

  // The three steps are taken back through the view model, without touching a control, so the bar
  // must follow the song and not just its own clicks.
  vm().undo();
  vm().undo();
  vm().undo();
  EXPECT_TRUE(view.loopButton()->isActive());
  EXPECT_EQ(view.barsPicker()->selectedIndex(), 2);
  EXPECT_EQ(view.gridPicker()->selectedIndex(), 2);
}

TEST_F(TransportViewTest, TheStepLengthShowsOnlyInStepEntryAndChoosesTheCursorsStep) {
  // isVisibleTo asks whether the picker would show whenever the bar does, so the answer doesn't
  // depend on the window itself.
  const auto shown = [&] { return view.stepLengthPicker()->isVisibleTo(&view); };
  EXPECT_FALSE(shown());
  vm().liveInput().setStepEntry(true);
  ASSERT_TRUE(shown());
  EXPECT_EQ(view.stepLengthPicker()->selectedIndex(), 0) << "the grid's step";
  // Segment 5 is a whole bar. length() gives the choice as made, stepLength() the same in ticks.
  clickCentre(*view.stepLengthPicker()->segment(5));
  EXPECT_EQ(vm().liveInput().steps().length(), StepLength::bar);
  EXPECT_EQ(vm().liveInput().stepLength(), Project::ticksPerBar);
  EXPECT_EQ(undoCount(), 0u) << "a setting of the editor, not of the song";
  vm().liveInput().setStepEntry(false);
  EXPECT_FALSE(shown());
}

// Fewer bars would drop notes: the picker asks first and, cancelled, still
// shows the song's count.
TEST_F(TransportViewTest, LoweringBarsAsksBeforeNotesGoAndUndoBringsThemBack) {
  // A bar is 16 ticks, so ticks 0, 20 and 40 fall in bars 1, 2 and 3, and going down to one bar
  // would drop two of the three notes.
  vm().addNote(60, 0);
  vm().addNote(62, 20);  // in bar 2
  vm().addNote(64, 40);  // in bar 3
  const Project before = vm().project();
  clickCentre(*view.barsPicker()->segment(0));  // 1 bar; the script cancels
  ASSERT_EQ(harness.dialogs->confirmations.size(), 1u);
  EXPECT_EQ(harness.dialogs->confirmations[0].message, "Remove 2 notes after bar 1?");
  EXPECT_EQ(vm().project(), before);
  EXPECT_EQ(view.barsPicker()->selectedIndex(), 2);
  // Answers the next question with yes. For the first click no answer was queued, which counts as
  // cancelling.
  harness.dialogs->confirmAnswers.push_back(true);
  clickCentre(*view.barsPicker()->segment(0));
  EXPECT_EQ(vm().project().bars, 1);
  EXPECT_EQ(vm().editedNotes().size(), 1u);
  EXPECT_EQ(view.barsPicker()->selectedIndex(), 0);
  // Notes and bar count went in one step, so a single undo restores the whole song.
  vm().undo();
  EXPECT_EQ(vm().project(), before);
  clickCentre(*view.barsPicker()->segment(4));  // more bars drop nothing: no question
  EXPECT_EQ(harness.dialogs->confirmations.size(), 2u);
}

}  // namespace
}  // namespace varkoon
