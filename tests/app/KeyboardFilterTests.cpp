/*
 * Drives a shown editor window with synthetic key events and reads the outcome from the view
 * model: the notes, the step cursor and whether a piano key is still held. Keys meant for the
 * piano go through press() and release(), which carry a scan code; shortcuts and cursor keys go
 * through QTest::keyClick. A played key becomes a note only after pass() has run, so step-entry
 * tests call it after each press and each release.
 */
#include "ui/window/KeyboardFilter.hpp"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QTest>

#include "app/support/AppHarness.hpp"
#include "viewmodel/live/LiveInput.hpp"

namespace varkoon {
namespace {

// X11 key codes: the evdev code plus 8.
constexpr quint32 scanZ = 44 + 8, scanX = 45 + 8;

class KeyboardFilterTest : public ::testing::Test {
 protected:
  // A fatal failure here makes GoogleTest skip the test body, so no test runs without an active
  // window.
  void SetUp() override { ASSERT_TRUE(harness.showActive()); }

  // A key event as X11 delivers it, with its scan code, to whatever has the keyboard.
  void send(QEvent::Type type, Qt::Key key, quint32 scan, const QString& text, bool autoRepeat = false) {
    // QTest::keyClick sets no native scan code, so the event is built by hand.
    QKeyEvent event(type, key, Qt::NoModifier, scan, 0, 0, text, autoRepeat);
    // With no focused widget the window itself takes the event, since sendEvent needs a receiver.
    QWidget* const target = QApplication::focusWidget() ? QApplication::focusWidget() : &harness.window();
    QApplication::sendEvent(target, &event);
  }
  void press(Qt::Key key, quint32 scan, const QString& text, bool autoRepeat = false) {
    send(QEvent::KeyPress, key, scan, text, autoRepeat);
  }
  void release(Qt::Key key, quint32 scan, const QString& text) { send(QEvent::KeyRelease, key, scan, text); }
  // A block of sound and the poll that places what it took.
  void pass() {
    harness.device->render(512);
    harness.clock->advance(LiveInput::pollInterval);
  }
  // Edit ▸ Step Entry, through its shortcut.
  void toggleStepEntry() { QTest::keyClick(&harness.window(), Qt::Key_T, Qt::ControlModifier); }

  testkit::AppHarness harness{std::nullopt};
  // Must stay below harness: members are initialized in declaration order, and this refers into
  // it.
  ProjectViewModel& vm = harness.vm();
};

TEST_F(KeyboardFilterTest, KeysPlayByScanCodeWhateverTheLayoutSays) {
  toggleStepEntry();
  ASSERT_TRUE(vm.liveInput().stepEntry());
  // An AZERTY keyboard says W where a US one says Z: the same key, the same note.
  press(Qt::Key_W, scanZ, "w");
  pass();
  // The key is still down, so the repeat must neither add a second note nor move the cursor past
  // 1.
  press(Qt::Key_W, scanZ, "w", true);  // auto-repeat
  pass();
  release(Qt::Key_W, scanZ, "w");
  pass();
  ASSERT_EQ(vm.editedNotes().size(), 1u);
  EXPECT_EQ(vm.editedNotes()[0].pitch, KeyboardPiano::defaultBase);
  EXPECT_EQ(vm.liveInput().stepCursor(), 1);
}

TEST_F(KeyboardFilterTest, AModifierOrTheWindowLosingTheKeyboardReleasesTheHeldNotes) {
  press(Qt::Key_Z, scanZ, "z");
  press(Qt::Key_Shift, 50 + 8, "");
  // pianoKeyUp takes the evdev code, 52 - 8 = 44 for Z, and returns false when that key holds no
  // note.
  EXPECT_FALSE(vm.liveInput().pianoKeyUp(44)) << "released by the modifier";
  // Z is already released, so a fresh key gives the focus loss something to end.
  press(Qt::Key_X, scanX, "x");
  QEvent deactivate(QEvent::WindowDeactivate);
  QApplication::sendEvent(&harness.window(), &deactivate);
  EXPECT_FALSE(vm.liveInput().pianoKeyUp(45)) << "released by the focus loss";
}

TEST_F(KeyboardFilterTest, InStepEntryTheCursorKeysMoveTheCursorAndOtherKeysKeepTheirUse) {
  toggleStepEntry();
  press(Qt::Key_Z, scanZ, "z");
  pass();
  release(Qt::Key_Z, scanZ, "z");
  pass();
  // The new note is selected, so Right or Delete Note would change it if the key got through to
  // them.
  ASSERT_EQ(vm.selection().size(), 1u);
  QTest::keyClick(&harness.window(), Qt::Key_Tab);
  QTest::keyClick(&harness.window(), Qt::Key_Right);
  // The note left the cursor at 1; Tab makes it 2 and Right 3.
  EXPECT_EQ(vm.liveInput().stepCursor(), 3);
  EXPECT_EQ(vm.editedNotes()[0].start, 0) << "Right did not move the selected note";
  QTest::keyClick(&harness.window(), Qt::Key_Backspace);
  EXPECT_EQ(vm.liveInput().stepCursor(), 2);
  EXPECT_EQ(vm.editedNotes().size(), 1u) << "nothing started at 2; Delete Note did not fire";
  QTest::keyClick(&harness.window(), Qt::Key_End);
  EXPECT_EQ(vm.liveInput().stepCursor(), vm.project().totalTicks() - 1);
  QTest::keyClick(&harness.window(), Qt::Key_Home);
  // Home put the cursor at 0, and Left must hold it there.
  QTest::keyClick(&harness.window(), Qt::Key_Left);
  EXPECT_EQ(vm.liveInput().stepCursor(), 0);
  EXPECT_EQ(vm.editedNotes()[0].start, 0) << "Left did not move the selected note";
  ASSERT_EQ(vm.editedNotes().size(), 1u) << "Left and Home removed nothing";
  // One undo empties the song, so the cursor moves before it added no undo steps.
  QTest::keyClick(&harness.window(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(vm.editedNotes().empty()) << "Ctrl+Z undid the note";

  toggleStepEntry();
  vm.addNote(60, 0);
  QTest::keyClick(&harness.window(), Qt::Key_Right);
  EXPECT_EQ(vm.editedNotes()[0].start, 1) << "Right nudges again";
  QTest::keyClick(&harness.window(), Qt::Key_Backspace);
  EXPECT_TRUE(vm.editedNotes().empty()) << "Backspace deletes again";
}

TEST_F(KeyboardFilterTest, KeysAreLeftAloneWhileTextIsEditedOrThePianoIsOff) {
  // Each round leaves one reason to ignore the key: first text editing with the piano on, then the
  // piano off with no editing.
  for (const bool editing : {true, false}) {
    vm.setIsEditingText(editing);
    vm.liveInput().setKeyboardPiano(editing);
    press(Qt::Key_Z, scanZ, "z");
    EXPECT_FALSE(vm.liveInput().pianoKeyUp(44)) << editing;
  }
}

}  // namespace
}  // namespace varkoon
