/*
 * Checks the main menus as a whole: their items, order and shortcuts, and that pressing a shortcut
 * reaches the view model. Keys go to the real window, so an action's enabled state and the
 * keyboard focus decide what happens, as they do for a user. Changes are followed in both
 * directions, from an action to the view model and from the view model back to the action's text,
 * check mark or enabled state. File dialogs are replaced by a recorder or closed by a driver,
 * since a modal one would hold up the test.
 */
#include "app/menus/VarkoonCommands.hpp"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <functional>
#include <string_view>

#include "app/support/AppHarness.hpp"
#include "app/support/ModalDriver.hpp"
#include "ui/panels/TempoControl.hpp"
#include "ui/panels/TransportView.hpp"
#include "ui/window/MainView.hpp"

namespace varkoon {
namespace {

using testkit::AppHarness;

// "Title|Shortcut" per item, "-" for a separator.
QStringList items(const QMenu& menu) {
  // The text is taken as it stands, with any tab and keys in it, and shortcut() gives the first
  // key of several. Delete Note therefore reads "Delete Note\tBackspace, Del|Backspace", and an
  // item without a shortcut ends in a bare bar.
  QStringList result;
  for (const QAction* action : menu.actions())
    result << (action->isSeparator() ? QString("-")
                                     : action->text() + "|" + action->shortcut().toString(QKeySequence::PortableText));
  return result;
}

class CommandsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(harness.showActive()); }

  void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(&harness.window(), key, modifiers);
  }

  AppHarness harness{std::nullopt};
  ProjectViewModel& vm = harness.vm();
  const VarkoonCommands::Actions& actions = harness.actions();
};

TEST_F(CommandsTest, MenusHaveEveryItemInOrderWithItsShortcut) {
  const QList<QAction*> menus = harness.window().menuBar()->actions();
  ASSERT_EQ(menus.size(), 5);
  const QStringList expected[] = {
      {"New|Ctrl+N", "Open\u2026|Ctrl+O", "Open Recent|", "-", "Save|Ctrl+S", "Save As\u2026|Ctrl+Shift+S", "-",
       "Export WAV\u2026|Ctrl+E", "Export\u2026|Ctrl+Shift+E", "Export MIDI\u2026|", "Export for Game Boy (.uge)\u2026|", "Import MIDI\u2026|", "Import Game Boy Song (.uge)\u2026|", "-", "Quit|Ctrl+Q"},
      {"Undo|Ctrl+Z", "Redo|Ctrl+Shift+Z", "-", "Cut|Ctrl+X", "Copy|Ctrl+C", "Paste|Ctrl+V", "Duplicate|Ctrl+D",
       "Delete Note\tBackspace, Del|Backspace", "Select All Notes|Ctrl+A", "Select None|Ctrl+Shift+A", "-", "Keyboard Piano|", "Step Entry|Ctrl+T"},
      {"Play|Space", "Play From Selected Slot|Shift+Space", "Toggle Loop|Ctrl+L", "Loop Selected Slot|Alt+L", "-", "Record|Ctrl+R", "Metronome|", "MIDI Input|", "-", "Preview Notes|", "Follow Playhead|", "-", "Select PULSE 1|Ctrl+1", "Select PULSE 2|Ctrl+2",
       "Select WAVE|Ctrl+3", "Select NOISE|Ctrl+4"},
      {"Insert Slot|Ctrl+Shift+I", "Duplicate Slot|Ctrl+Shift+D", "Delete Slot|Ctrl+Shift+Backspace",
       "Move Slot Left|Ctrl+Shift+Left", "Move Slot Right|Ctrl+Shift+Right", "Set Loop Start|Ctrl+Shift+L", "-",
       "New Pattern|Ctrl+Shift+P", "Make Unique|Ctrl+Shift+U", "Clear Cell|Ctrl+Shift+Del", "Use Pattern|",
       "Rename Pattern…|F2", "-", "Remove Unused Patterns|", "-", "Previous Slot|Ctrl+[", "Next Slot|Ctrl+]"},
      {"Keyboard Shortcuts|", "-", "About Varkoon|"},
  };
  const QStringList titles{"&File", "&Edit", "&Playback", "&Song", "&Help"};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(titles[i].toStdString());
    EXPECT_EQ(menus[i]->text(), titles[i]);
    EXPECT_EQ(items(*menus[i]->menu()), expected[i]);
  }
  // The rows above show one key per item, so the second key of Delete Note is checked here.
  EXPECT_EQ(actions.deleteNote->shortcuts(),
            QList<QKeySequence>({QKeySequence(Qt::Key_Backspace), QKeySequence(Qt::Key_Delete)}));
}

// As on the desktop's other programs: Alt and a title's letter open that
// menu, F10 the first one.
TEST_F(CommandsTest, AltAndATitlesLetterOrF10OpenTheMenus) {
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int menu;
  } cases[] = {{Qt::Key_F, Qt::AltModifier, 0}, {Qt::Key_E, Qt::AltModifier, 1}, {Qt::Key_P, Qt::AltModifier, 2},
               {Qt::Key_S, Qt::AltModifier, 3}, {Qt::Key_H, Qt::AltModifier, 4}, {Qt::Key_F10, Qt::NoModifier, 0}};
  const QList<QAction*> menus = harness.window().menuBar()->actions();
  for (const auto& c : cases) {
    SCOPED_TRACE(menus[c.menu]->text().toStdString());
    key(c.key, c.modifiers);
    QMenu& opened = *menus[c.menu]->menu();
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened.isVisible(); }, 2000));
    EXPECT_EQ(QApplication::activePopupWidget(), &opened);
    opened.close();
    // Closing the menu can leave its title active in the bar, which would then take the next key
    // for itself.
    harness.window().menuBar()->setActiveAction(nullptr);
    // An assertion, because with a popup still open the next key would go to that popup and the
    // remaining cases would mean nothing.
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 2000));
  }
}

TEST_F(CommandsTest, EnabledStatesFollowTheViewModel) {
  EXPECT_FALSE(actions.undo->isEnabled());
  EXPECT_FALSE(actions.redo->isEnabled());
  EXPECT_FALSE(actions.deleteNote->isEnabled());
  EXPECT_TRUE(actions.selectAll->isEnabled());
  EXPECT_TRUE(actions.playStop->isEnabled());

  vm.addNote(60, 0);
  EXPECT_TRUE(actions.undo->isEnabled());
  // Adding a note selects it, so there is something to delete at once.
  EXPECT_TRUE(actions.deleteNote->isEnabled());
  vm.undo();
  EXPECT_FALSE(actions.undo->isEnabled());
  EXPECT_TRUE(actions.redo->isEnabled());
  vm.redo();
  vm.selectAll();

  // Commands on plain keys, and those the field needs for its own text, give way while text is
  // edited; undo and save stay available.
  vm.setIsEditingText(true);
  EXPECT_FALSE(actions.deleteNote->isEnabled());
  EXPECT_FALSE(actions.selectAll->isEnabled());
  EXPECT_FALSE(actions.playStop->isEnabled());
  EXPECT_TRUE(actions.undo->isEnabled());
  EXPECT_TRUE(actions.save->isEnabled());
  vm.setIsEditingText(false);
  EXPECT_TRUE(actions.deleteNote->isEnabled());
  EXPECT_TRUE(actions.playStop->isEnabled());
}

TEST_F(CommandsTest, SpaceTogglesPlaybackAndTheTitleFollows) {
  key(Qt::Key_Space);
  EXPECT_TRUE(vm.isPlaying());
  EXPECT_TRUE(harness.device->isRunning());
  EXPECT_EQ(actions.playStop->text(), "Stop");
  key(Qt::Key_Space);
  EXPECT_FALSE(vm.isPlaying());
  EXPECT_EQ(actions.playStop->text(), "Play");
}

TEST_F(CommandsTest, LoopPreviewNotesAndFollowPlayheadAreCheckedItemsOfTheViewModel) {
  // Pairs a menu item with a way to read and to set the same state in the view model, so that one
  // loop can test both directions.
  struct Item {
    QAction* action;
    std::function<bool()> state;
    std::function<void(bool)> set;
  };
  // The view model offers the loop as a toggle, not a setter, so the current value is compared
  // first; calling it regardless could switch the loop the wrong way.
  const Item items[] = {
      {actions.toggleLoop, [&] { return vm.project().loop; }, [&](bool on) { if (on != vm.project().loop) vm.toggleLoop(); }},
      {actions.previewNotes, [&] { return vm.previewNotes(); }, [&](bool on) { vm.setPreviewNotes(on); }},
      {actions.followPlayhead, [&] { return vm.followPlayhead(); }, [&](bool on) { vm.setFollowPlayhead(on); }}};
  for (const auto& item : items) {
    SCOPED_TRACE(item.action->text().toStdString());
    EXPECT_TRUE(item.action->isCheckable());
    EXPECT_TRUE(item.action->isChecked()) << "on by default";
    item.action->trigger();
    EXPECT_FALSE(item.state());
    EXPECT_FALSE(item.action->isChecked());
    // Set behind the action's back, so the check mark can come back only if the action listens to
    // the view model.
    item.set(true);
    EXPECT_TRUE(item.action->isChecked());
  }
}

TEST_F(CommandsTest, ChannelShortcutsSelectTheirChannel) {
  vm.addNote(60, 0);
  key(Qt::Key_1, Qt::ControlModifier);  // already selected: the selection stays
  EXPECT_EQ(vm.selection().size(), 1u);
  // Channel 1 is selected at the start and therefore comes last, so that each key in the table has
  // to change the selection.
  const std::pair<Qt::Key, int64_t> cases[] = {{Qt::Key_3, 2}, {Qt::Key_4, 3}, {Qt::Key_2, 1}, {Qt::Key_1, 0}};
  for (const auto& [digit, index] : cases) {
    SCOPED_TRACE(index);
    key(digit, Qt::ControlModifier);
    EXPECT_EQ(vm.selectedChannelIndex(), index);
  }
}

TEST_F(CommandsTest, EditingShortcutsReachTheViewModel) {
  key(Qt::Key_Delete);  // nothing selected: nothing happens
  EXPECT_FALSE(vm.canUndo());
  vm.addNote(60, 0);
  vm.addNote(62, 4);
  key(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(vm.selection().empty()) << "Select None";
  EXPECT_FALSE(actions.selectNone->isEnabled());
  key(Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(vm.selection().size(), 2u);
  EXPECT_TRUE(actions.selectNone->isEnabled());
  key(Qt::Key_Backspace);
  EXPECT_TRUE(vm.editedNotes().empty());
  key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(vm.editedNotes().size(), 2u);
  key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(vm.editedNotes().empty());
  const bool loop = vm.project().loop;
  key(Qt::Key_L, Qt::ControlModifier);
  EXPECT_NE(vm.project().loop, loop);
}

TEST_F(CommandsTest, DisabledShortcutsDoNothingWhileTextIsEdited) {
  vm.addNote(60, 0);
  vm.setIsEditingText(true);
  key(Qt::Key_Space);
  key(Qt::Key_Delete);
  key(Qt::Key_Backspace);
  // The added note was still selected; clearing that lets the check below tell whether Ctrl+A
  // selected it again.
  vm.setSelection({});
  key(Qt::Key_A, Qt::ControlModifier);
  EXPECT_FALSE(vm.isPlaying());
  EXPECT_EQ(vm.editedNotes().size(), 1u);
  EXPECT_TRUE(vm.selection().empty());
  key(Qt::Key_3, Qt::ControlModifier);  // the command-key shortcuts stay
  EXPECT_EQ(vm.selectedChannelIndex(), 2);
}

// The tempo field claims the standard editing keys (undo, redo, …) for
// itself; the command-key shortcuts of the menus must still reach the song.
TEST_F(CommandsTest, CommandKeysActOnTheSongWhileTheTempoFieldHasTheKeyboard) {
  TempoControl& tempo = *harness.app->content().transport()->tempoControl();
  QString exportPanel;  // the export controller's own panel
  // Set up before the keys are sent, because the export panel is modal and the key press does not
  // return until it is closed. Rejecting it ends the export without a file.
  testkit::whenModal<QFileDialog>([&](QFileDialog& panel) {
    exportPanel = panel.windowTitle();
    panel.reject();
  });
  // Each entry tests what its key must have changed in the song. The order matters: undo removes
  // the one note and redo brings it back, so redo relies on the row before it.
  const struct {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::function<bool(ProjectViewModel&)> happened;
  } cases[] = {
      {"undo", Qt::Key_Z, Qt::ControlModifier, [](ProjectViewModel& m) { return m.editedNotes().empty(); }},
      {"redo", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier,
       [](ProjectViewModel& m) { return m.editedNotes().size() == 1 && !m.canRedo(); }},
      {"loop", Qt::Key_L, Qt::ControlModifier, [](ProjectViewModel& m) { return !m.project().loop; }},
      {"channel", Qt::Key_3, Qt::ControlModifier, [](ProjectViewModel& m) { return m.selectedChannelIndex() == 2; }},
      {"save", Qt::Key_S, Qt::ControlModifier, [this](ProjectViewModel&) { return !harness.dialogs->saveRequests.empty(); }},
      {"export", Qt::Key_E, Qt::ControlModifier, [&](ProjectViewModel&) { return exportPanel == "Export WAV"; }},
  };
  // Adding, undoing and redoing leaves one note with a step to undo, the state from which the
  // first row starts.
  vm.addNote(60, 0);
  vm.undo();
  vm.redo();
  ASSERT_TRUE(vm.project().loop);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tempo.startEditing();
    QApplication::processEvents();
    QLineEdit& field = *tempo.field();
    ASSERT_TRUE(field.hasFocus());
    QTest::keyClicks(&field, "9");  // a typed edit the field itself could undo
    QTest::keyClick(&field, c.key, c.modifiers);
    EXPECT_TRUE(c.happened(vm));
    // The typed digit must survive. Had the field handled undo itself, the 9 would be gone and the
    // song unchanged.
    EXPECT_EQ(field.text(), "9");
    field.setText(QString::number(vm.project().tempo));  // leave without a tempo change
    tempo.commitTempo();
  }
}

TEST_F(CommandsTest, SaveWithoutAFileAsksForOne) {
  // A new project has no file yet, so Save has to ask for a name as Save As would. The recorded
  // request shows the proposed name and the type without a dialog on the screen.
  key(Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(harness.dialogs->saveRequests.size(), 1u);
  EXPECT_EQ(harness.dialogs->saveRequests[0].proposedName, "Untitled.varkoon");
  EXPECT_EQ(harness.dialogs->saveRequests[0].type, SaveType::project);
}

}  // namespace
}  // namespace varkoon
