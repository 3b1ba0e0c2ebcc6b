/*
 * Drives the note commands through key presses on a real window and reads the outcome from the
 * view model as pitch, start and length. The commands follow two things, the selection and whether
 * text is being edited, so the tests change those and look at the enabled states. While a text
 * field has the keyboard, the same keys must work on its text and leave the notes alone. A fake
 * clipboard counts its reads and holds the notes, apart from the system clipboard that the field
 * uses.
 */
#include "app/menus/NoteCommands.hpp"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <tuple>

#include "app/support/AppHarness.hpp"
#include "ui/panels/TempoControl.hpp"
#include "ui/panels/TransportView.hpp"
#include "ui/window/MainView.hpp"
#include "ui/pianoroll/PianoRollCanvas.hpp"
#include "ui/pianoroll/PianoRollView.hpp"
#include "ui/widgets/support/WidgetProbe.hpp"

namespace varkoon {
namespace {

using testkit::AppHarness;
using Shape = std::tuple<int64_t, int64_t, int64_t>;  // pitch, start, length

class NoteCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(harness.showActive()); }

  void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(&harness.window(), key, modifiers);
  }
  std::vector<Shape> shapes() const {
    std::vector<Shape> out;
    for (const Note& n : vm.editedNotes()) out.emplace_back(n.pitch, n.start, n.length);
    return out;
  }
  // Enabled states of Cut, Copy, Paste, Duplicate, and of the arrow keys.
  std::vector<bool> enabled() const {
    std::vector<bool> out;
    for (const QAction* a : {actions.cut, actions.copy, actions.paste, actions.duplicate, actions.right})
      out.push_back(a->isEnabled());
    return out;
  }

  // Declared first because the two references below are taken from it during construction, in the
  // order of declaration.
  AppHarness harness{std::nullopt};
  ProjectViewModel& vm = harness.vm();
  const NoteCommands::Actions& actions = harness.app->commands().noteCommands().actions();
};

TEST_F(NoteCommandsTest, EnabledStatesFollowSelectionAndTextEditing) {
  using E = std::vector<bool>;
  EXPECT_EQ(enabled(), (E{false, false, true, false, false})) << "nothing selected; Paste never reads to decide";
  vm.addNote(60, 0);
  // The note just added is selected, which is what enables the four other commands.
  EXPECT_EQ(enabled(), (E{true, true, true, true, true}));
  harness.clipboard->setForeignText("not notes");
  vm.setSelection({});
  EXPECT_EQ(enabled(), (E{false, false, true, false, false}));
  vm.selectAll();
  vm.setIsEditingText(true);
  EXPECT_EQ(enabled(), (E{false, false, false, false, false})) << "the field gets the keys";
  EXPECT_FALSE(actions.deselect->isEnabled());
  vm.setIsEditingText(false);
  EXPECT_EQ(enabled(), (E{true, true, true, true, true}));
  // Deciding whether Paste is enabled must not read the clipboard, not even after foreign text was
  // put there.
  EXPECT_EQ(harness.clipboard->reads, 0);
}

TEST_F(NoteCommandsTest, TheTempoFieldCopiesAndPastesItsOwnText) {
  vm.addNote(60, 0);
  vm.copy();
  const auto notesOnClipboard = harness.clipboard->notes;
  TempoControl& tempo = *harness.app->content().transport()->tempoControl();
  tempo.startEditing();
  QApplication::processEvents();
  QLineEdit& field = *tempo.field();
  ASSERT_TRUE(field.hasFocus());
  EXPECT_EQ(enabled(), (std::vector<bool>{false, false, false, false, false}));
  field.setText("135");
  field.selectAll();
  QTest::keyClick(&field, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "135");
  field.setText("");
  QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
  // Duplicate and the left arrow are pressed in the field too. The note staying single and at 0
  // shows that neither key got through to the song.
  QTest::keyClick(&field, Qt::Key_D, Qt::ControlModifier);
  QTest::keyClick(&field, Qt::Key_Left);
  EXPECT_EQ(field.text(), "135");
  EXPECT_EQ(vm.editedNotes().size(), 1u);
  EXPECT_EQ(vm.editedNotes()[0].start, 0);
  EXPECT_EQ(harness.clipboard->notes, notesOnClipboard);
  // Puts the song's own tempo back before committing, so that leaving the field does not turn the
  // pasted 135 into an edit.
  field.setText(QString::number(vm.project().tempo));
  tempo.commitTempo();
}

TEST_F(NoteCommandsTest, KeysEditTheSelection) {
  vm.addNote(60, 0);
  vm.addNote(64, 4);
  vm.selectAll();
  // The rows build on each other and their order matters. From starts 0 and 4, right gives 1 and
  // 5, and left returns to 0 and 4; a further left would take the first note to -1, so neither
  // note moves. Duplicate adds copies at 8 and 12 and selects them, so cut removes just those and
  // paste brings them back.
  const struct {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::vector<Shape> notes;
  } cases[] = {
      {"right", Qt::Key_Right, Qt::NoModifier, {{60, 1, 1}, {64, 5, 1}}},
      {"up", Qt::Key_Up, Qt::NoModifier, {{61, 1, 1}, {65, 5, 1}}},
      {"an octave up", Qt::Key_Up, Qt::ShiftModifier, {{73, 1, 1}, {77, 5, 1}}},
      {"down", Qt::Key_Down, Qt::NoModifier, {{72, 1, 1}, {76, 5, 1}}},
      {"an octave down", Qt::Key_Down, Qt::ShiftModifier, {{60, 1, 1}, {64, 5, 1}}},
      {"left", Qt::Key_Left, Qt::NoModifier, {{60, 0, 1}, {64, 4, 1}}},
      {"left off the grid", Qt::Key_Left, Qt::NoModifier, {{60, 0, 1}, {64, 4, 1}}},
      {"duplicate", Qt::Key_D, Qt::ControlModifier, {{60, 0, 1}, {64, 4, 1}, {60, 8, 1}, {64, 12, 1}}},
      {"cut", Qt::Key_X, Qt::ControlModifier, {{60, 0, 1}, {64, 4, 1}}},
      {"paste where they came from", Qt::Key_V, Qt::ControlModifier,
       {{60, 0, 1}, {64, 4, 1}, {60, 8, 1}, {64, 12, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    key(c.key, c.modifiers);
    EXPECT_EQ(shapes(), c.notes);
  }
  EXPECT_EQ(vm.selection().size(), 2u);
  // Ten keys were pressed, and the refused move to the left leaves no step, hence nine.
  EXPECT_EQ(vm.undoStack().size(), 2u + 9u) << "after the two added notes one step per key, none for the move that could not be";
  key(Qt::Key_Escape);
  EXPECT_TRUE(vm.selection().empty());
}

TEST_F(NoteCommandsTest, PasteLandsOnTheColumnUnderThePointer) {
  vm.addNote(60, 3);
  vm.copy();
  PianoRollCanvas& canvas = *harness.app->content().pianoRoll()->canvas();
  const PianoRollGeometry g = canvas.layout();
  // One pixel inside column 40 avoids its border. The row does not matter for the result: the note
  // keeps pitch 60 and takes its start from the column.
  testkit::sendMouse(canvas, QEvent::MouseMove, {g.x(40) + 1, g.rowTop(20) + 1}, Qt::NoButton, Qt::NoButton);
  key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(shapes(), (std::vector<Shape>{{60, 3, 1}, {60, 40, 1}}));
  // With the pointer gone there is no column to aim at, and the paste returns to the start it was
  // copied from, 3.
  testkit::unhover(canvas);
  key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(shapes(), (std::vector<Shape>{{60, 3, 1}, {60, 40, 1}, {60, 3, 1}}));
}

}  // namespace
}  // namespace varkoon
