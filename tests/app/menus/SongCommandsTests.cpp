/*
 * Runs the song commands through their shortcuts and menu actions and compares the arrangement
 * after each, written as one short text. Most commands act on the selected slot or cell, so the
 * selection left by one command decides what the next one changes. The rest checks that commands
 * which cannot act are disabled and that menu and view model agree on the loop toggle.
 */
#include "app/menus/SongCommands.hpp"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QTest>

#include "app/support/AppHarness.hpp"

namespace varkoon {
namespace {

using testkit::AppHarness;

// The song's cells by pattern index, "-" when empty: slots joined by "|".
std::string order(const Project& project) {
  std::string text;
  for (size_t slot = 0; slot < project.order.size(); ++slot) {
    if (slot) text += "|";
    for (const auto& cell : project.order[slot].cells) text += cell ? std::to_string(*cell) : "-";
  }
  return text;
}

class SongCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(harness.showActive()); }

  void keys(const char* sequence) {
    // Takes the first key combination of the sequence and splits it into key and modifiers, the
    // form keyClick needs.
    const QKeyCombination key = QKeySequence(sequence)[0];
    QTest::keyClick(&harness.window(), key.key(), key.keyboardModifiers());
  }

  AppHarness harness{std::nullopt};
  ProjectViewModel& vm = harness.vm();
  const SongCommands::Actions& actions = harness.app->songCommands().actions();
};

// Each shortcut reaches its command; the song after each, in turn.
TEST_F(SongCommandsTest, TheShortcutsBuildASong) {
  // The selection carries over from row to row. The inserted slot is selected, so moving it left
  // puts it at index 1; Next Slot then selects index 2, where Make Unique turns cell 1 into 2 and
  // Clear Cell empties it. After that slot is deleted index 1 is selected, which is the loop start
  // expected below.
  const std::pair<const char*, std::string> steps[] = {
      {"Ctrl+Shift+D", "0000|0000"},          // Duplicate Slot, the copy selected
      {"Ctrl+Shift+P", "0000|1000"},          // New Pattern
      {"Ctrl+Shift+I", "0000|1000|----"},     // Insert Slot
      {"Ctrl+Shift+Left", "0000|----|1000"},  // Move Slot Left
      {"Ctrl+]", "0000|----|1000"},           // Next Slot
      {"Ctrl+Shift+U", "0000|----|2000"},     // Make Unique
      {"Ctrl+Shift+Del", "0000|----|-000"},   // Clear Cell
      {"Ctrl+Shift+Backspace", "0000|----"},  // Delete Slot
  };
  for (const auto& [sequence, expected] : steps) {
    SCOPED_TRACE(sequence);
    keys(sequence);
    EXPECT_EQ(order(vm.project()), expected);
  }
  keys("Ctrl+Shift+L");
  EXPECT_EQ(vm.project().loopStart, 1);
  keys("Shift+Space");
  EXPECT_TRUE(vm.isPlaying());
  keys("Alt+L");
  EXPECT_TRUE(vm.loopSelectedSlot());
  keys("Alt+L");
  EXPECT_FALSE(vm.loopSelectedSlot());
  // One undo per row and one for the loop start, nine in all, have to lead back to a new project.
  for (size_t undo = 0; undo < std::size(steps) + 1; ++undo) keys("Ctrl+Z");
  EXPECT_EQ(vm.project(), Project());
}

TEST_F(SongCommandsTest, CommandsThatCannotActOnTheSelectionAreDisabled) {
  const auto enabled = [&](const char* title) {
    for (QAction* a : actions.slotCommands) if (a->text() == title) return a->isEnabled();
    for (QAction* a : actions.cellCommands) if (a->text() == title) return a->isEnabled();
    ADD_FAILURE() << title;
    return false;
  };
  EXPECT_FALSE(enabled("Delete Slot"));  // the only slot
  EXPECT_FALSE(enabled("Move Slot Left"));
  EXPECT_FALSE(enabled("Set Loop Start"));  // already there
  EXPECT_TRUE(enabled("Make Unique"));
  // A second, empty slot reverses the picture: there is now a slot to spare, but no pattern in the
  // selected cell to copy or rename.
  vm.songCommand(SongCommand::insertSlot);
  EXPECT_TRUE(enabled("Delete Slot"));
  EXPECT_FALSE(enabled("Make Unique"));  // an empty cell
  EXPECT_FALSE(actions.renamePattern->isEnabled());
  EXPECT_TRUE(enabled("New Pattern"));
  vm.setIsEditingText(true);
  EXPECT_FALSE(enabled("New Pattern"));
  EXPECT_FALSE(actions.playFromSlot->isEnabled());
}

TEST_F(SongCommandsTest, UsePatternListsTheChannelsPatternsAndLoopSelectedSlotIsAToggleOfTheViewModel) {
  vm.songCommand(SongCommand::newPattern);  // B in slot 0
  actions.usePattern->popup({0, 0});
  QList<QAction*> items = actions.usePattern->actions();
  actions.usePattern->hide();
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0]->text(), "A");
  EXPECT_TRUE(items[1]->isChecked());
  items[0]->trigger();
  // Choosing A puts index 0 back in the cell that New Pattern had set to 1.
  EXPECT_EQ(order(vm.project()), "0000");

  actions.loopSlot->trigger();
  EXPECT_TRUE(vm.loopSelectedSlot());
  // The toggle is switched off in the view model this time, and the menu item has to follow.
  vm.setLoopSelectedSlot(false);
  EXPECT_FALSE(actions.loopSlot->isChecked());
}

}  // namespace
}  // namespace varkoon
