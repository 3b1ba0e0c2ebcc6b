/*
 * Opens the Help menu's two windows in a running application and compares their contents with what
 * they describe. The shortcut list is flattened to text rows and held against the same kind of
 * rows gathered from the live menu bar, so a menu item added later is covered without touching the
 * test. Keys and gestures that have no menu item are checked by literal rows, and the About window
 * against the table of libraries. The fixture shows the main window first, because the shortcuts
 * are read from its menus.
 */
#include "app/menus/HelpMenu.hpp"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "app/menus/AboutDialog.hpp"
#include "app/menus/ShortcutList.hpp"
#include "app/support/AppHarness.hpp"

namespace varkoon {
namespace {

using testkit::AppHarness;

// "Group|Command|Keys" for every row of the list.
QStringList rows(const QTreeWidget& tree) {
  QStringList result;
  for (int g = 0; g < tree.topLevelItemCount(); ++g) {
    const QTreeWidgetItem& group = *tree.topLevelItem(g);
    for (int i = 0; i < group.childCount(); ++i)
      result << group.text(0) + "|" + group.child(i)->text(0) + "|" + group.child(i)->text(1);
  }
  return result;
}

// Each action with a shortcut anywhere in the menu bar, as "Command|Keys".
QStringList actionsWithShortcuts(const QList<QAction*>& actions) {
  QStringList result;
  for (const QAction* action : actions) {
    // Submenus are searched to any depth. The action that opens one is then treated like the
    // others, and is skipped below unless it has a shortcut itself.
    if (action->menu()) result << actionsWithShortcuts(action->menu()->actions());
    if (action->shortcuts().isEmpty()) continue;
    QStringList keys;
    for (const QKeySequence& key : action->shortcuts()) keys << key.toString(QKeySequence::NativeText);
    // An item's text may carry its keys after a tab, as in "Delete Note\tBackspace, Del". The part
    // before the tab is kept and the keys come from the action, which gives "Delete
    // Note|Backspace, Del".
    result << action->text().section('\t', 0, 0) + "|" + keys.join(", ");
  }
  return result;
}

class HelpMenuTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(harness.showActive()); }

  // Triggers the menu action on each call, so the rows show the list as it is after that opening.
  // Without a list the expectations fail and an empty result spares the caller a null pointer.
  QStringList shownShortcuts() {
    harness.app->help().shortcutsAction().trigger();
    const ShortcutList* list = harness.app->help().shortcutList();
    EXPECT_NE(list, nullptr);
    EXPECT_TRUE(list && list->isVisible());
    return list ? rows(list->tree()) : QStringList();
  }

  AppHarness harness{std::nullopt};
};

TEST_F(HelpMenuTest, ShortcutListHoldsEveryMenuItemThatHasAShortcut) {
  const QStringList shown = shownShortcuts();
  const QStringList expected = actionsWithShortcuts(harness.window().menuBar()->actions());
  ASSERT_FALSE(expected.isEmpty());
  for (const QString& item : expected) {
    SCOPED_TRACE(item.toStdString());
    // The pattern lets any group stand before the first bar and then needs the rest of the row to
    // match. Escaping matters because keys such as "Ctrl+S" contain a plus sign. Exactly one match
    // means that an item is neither missing nor listed twice.
    EXPECT_EQ(shown.filter(QRegularExpression("^[^|]*\\|" + QRegularExpression::escape(item) + "$")).size(), 1);
  }
  EXPECT_TRUE(shown.contains("File|Save|Ctrl+S"));
  EXPECT_TRUE(shown.contains("Edit|Delete Note|Backspace, Del"));
  EXPECT_TRUE(shown.contains("Playback|Select WAVE|Ctrl+3"));
  EXPECT_TRUE(shown.contains("Playback|Loop Selected Slot|Alt+L"));
  // A group's title anchored at the start of the row counts its rows, so a gesture that is dropped
  // or doubled changes the number.
  for (const GestureGroup& gestures : gestureGroups)
    EXPECT_EQ(shown.filter(QRegularExpression("^" + QString(gestures.title) + "\\|")).size(),
              static_cast<qsizetype>(gestures.gestures.size()));
}

// The keys and gestures that have no menu item are named with what they take.
TEST_F(HelpMenuTest, ShortcutListNamesTheKeysAndGesturesWithoutMenuItems) {
  const QStringList shown = shownShortcuts();
  for (const char* row : {"Menu bar|Open the first menu|F10",
                          "Piano roll|Slide a note|Alt+drag it up or down to the pitch it slides to",
                          "Piano roll|Play from a bar|Click the bar in the ruler above the roll",
                          "Controls|Move to the next, previous control|Tab, Shift+Tab (a ring shows which)",
                          "Sequencer strip|Place its pattern in another slot|Drag the cell along its row",
                          "Sequencer strip|Place an independent copy there|Ctrl+drag the cell along its row",
                          "Sequencer strip|Slot and pattern commands|Right-click a cell"})
    EXPECT_TRUE(shown.contains(row)) << row;
}

// Every text whole in its row, and the list never scrolls sideways.
TEST_F(HelpMenuTest, ShortcutListShowsEveryRowWhole) {
  shownShortcuts();
  const QTreeWidget& tree = harness.app->help().shortcutList()->tree();
  // Lets pending layout and resize events run, so that the column widths and the scroll bar are
  // those of the window as shown.
  QApplication::processEvents();
  EXPECT_FALSE(tree.horizontalScrollBar()->isVisible());
  int columns = 0;
  for (int column = 0; column < 2; ++column) columns += tree.columnWidth(column);
  EXPECT_LE(columns, tree.viewport()->width());
  for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(&tree)); *it; ++it) {
    for (int column = 0; column < 2; ++column) {
      const QString text = (*it)->text(column);
      // A group heading spans both columns, so its text may be wider than the first column and is
      // not measured against it.
      if (text.isEmpty() || (column == 0 && (*it)->isFirstColumnSpanned())) continue;
      SCOPED_TRACE(text.toStdString());
      EXPECT_LT(QFontMetrics((*it)->font(column)).horizontalAdvance(text), tree.columnWidth(column));
    }
  }
}

TEST_F(HelpMenuTest, ShortcutListFollowsTheMenusAsTheyAreNow) {
  shownShortcuts();
  // Hiding the list first makes the next call open it again after the menus have changed, which is
  // when the new rows must appear.
  harness.app->help().shortcutList()->hide();
  QMenu& edit = *harness.window().menuBar()->actions()[1]->menu();
  // The ampersand marks the letter for the keyboard and must not reach the list, where the row
  // reads "Transpose Up".
  edit.addAction("Tr&anspose Up")->setShortcut(QKeySequence("Ctrl+Up"));
  harness.vm().play();  // the Playback item now reads Stop
  const QStringList shown = shownShortcuts();
  EXPECT_TRUE(shown.contains("Edit|Transpose Up|Ctrl+Up"));
  EXPECT_TRUE(shown.contains("Playback|Stop|Space"));
}

TEST_F(HelpMenuTest, AboutShowsTheVersionWhatItIsAndTheLibrariesWithTheirLicences) {
  harness.app->help().aboutAction().trigger();
  const AboutDialog* about = harness.app->help().aboutDialog();
  ASSERT_NE(about, nullptr);
  EXPECT_TRUE(about->isVisible());
  EXPECT_EQ(about->windowTitle(), "About Varkoon");
  EXPECT_TRUE(about->text().contains("Varkoon " VARKOON_PROJECT_VERSION));
  EXPECT_TRUE(about->text().contains(AboutDialog::description));
  // What the editor does today, not the one looping pattern it began as.
  for (const char* feature : {"songs of patterns", "intro", "loop", "slides", "computer keyboard", "MIDI keyboard",
                              "MIDI files", "games", "listening"})
    EXPECT_TRUE(about->text().contains(feature)) << feature;
  const auto libraries = librariesUsed();
  QStringList names;
  for (const Library& library : libraries) names << library.name;
  EXPECT_EQ(names, QStringList({"Qt", "SDL", "JSON for Modern C++ (nlohmann/json)", "libsndfile", "FLAC", "Vorbis",
                                "LAME", "RtMidi", "JACK"}));
  // qVersion() gives the version of the Qt library loaded at run time, which can differ from the
  // one compiled against.
  EXPECT_EQ(libraries[0].version, qVersion());
  // Wants digits, a dot and digits at the start, such as "1.2", so that a placeholder word in
  // place of a version fails; what follows is left open.
  for (const Library& library : libraries)
    EXPECT_TRUE(library.version.contains(QRegularExpression("^\\d+\\.\\d+"))) << library.name.toStdString() << " "
                                                                             << library.version.toStdString();
  for (const Library& library : libraries) {
    SCOPED_TRACE(library.name.toStdString());
    EXPECT_FALSE(library.version.isEmpty());
    EXPECT_TRUE(about->informativeText().contains(library.name + " " + library.version));
    EXPECT_TRUE(about->informativeText().contains(library.licence));
  }
}

}  // namespace
}  // namespace varkoon
