/*
 * Builds the Song menu and adds two actions to the Playback menu, with the view model doing the
 * work behind them. The constructor creates and connects the actions once, then observes
 * view-model signals so that refresh() can derive enabled and checked states from the selected
 * cell. The items of Use Pattern are the exception: they are made anew each time that submenu
 * opens. showContextMenu() puts the same action objects into a temporary menu, so their states
 * need no second upkeep.
 */
#include "app/menus/SongCommands.hpp"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>
#include <span>

#include "ui/widgets/Observe.hpp"
#include "viewmodel/ProjectViewModel.hpp"

namespace varkoon {
namespace {

struct Command {
  const char* title;
  const char* keys;
  SongCommand command;
};

// The order is both the menu order and the index order of the enabled table in refresh(); a row
// added or moved here needs the same change there.
constexpr Command slotCommands[] = {
    {"Insert Slot", "Ctrl+Shift+I", SongCommand::insertSlot},
    {"Duplicate Slot", "Ctrl+Shift+D", SongCommand::duplicateSlot},
    {"Delete Slot", "Ctrl+Shift+Backspace", SongCommand::deleteSlot},
    {"Move Slot Left", "Ctrl+Shift+Left", SongCommand::moveSlotLeft},
    {"Move Slot Right", "Ctrl+Shift+Right", SongCommand::moveSlotRight},
    {"Set Loop Start", "Ctrl+Shift+L", SongCommand::setLoopStart},
};

// refresh() addresses these by position: 0 needs no pattern in the cell, while 1 and 2 do.
constexpr Command cellCommands[] = {
    {"New Pattern", "Ctrl+Shift+P", SongCommand::newPattern},
    {"Make Unique", "Ctrl+Shift+U", SongCommand::makeUnique},
    {"Clear Cell", "Ctrl+Shift+Delete", SongCommand::clearCell},
};

}  // namespace

SongCommands::SongCommands(ProjectViewModel& vm, QMenuBar& menuBar, QMenu& playbackMenu, QWidget& window)
    : QObject(&window), vm_(vm), window_(window) {
  QMenu& menu = *menuBar.addMenu("&Song");
  const auto addAll = [&](std::span<const Command> table, std::vector<QAction*>& into) {
    for (const Command& c : table) {
      QAction* action = add(menu, c.title, QKeySequence(c.keys));
      connect(action, &QAction::triggered, this, [this, command = c.command] { vm_.songCommand(command); });
      into.push_back(action);
    }
  };
  addAll(slotCommands, actions_.slotCommands);
  menu.addSeparator();
  addAll(cellCommands, actions_.cellCommands);
  actions_.usePattern = menu.addMenu("Use Pattern");
  actions_.renamePattern = add(menu, "Rename Pattern\u2026", QKeySequence(Qt::Key_F2));
  menu.addSeparator();
  actions_.removeUnused = add(menu, "Remove Unused Patterns", {});
  menu.addSeparator();
  actions_.previousSlot = add(menu, "Previous Slot", QKeySequence("Ctrl+["));
  actions_.nextSlot = add(menu, "Next Slot", QKeySequence("Ctrl+]"));
  connect(actions_.renamePattern, &QAction::triggered, this, [this] { vm_.renamePattern(); });
  connect(actions_.removeUnused, &QAction::triggered, this,
          [this] { vm_.songCommand(SongCommand::removeUnusedPatterns); });
  connect(actions_.previousSlot, &QAction::triggered, this, [this] {
    const Cell cell = vm_.selectedCell();
    // The handler tests the bound itself, so slot 0 never steps below the first slot.
    if (cell.slot > 0) vm_.selectCell({cell.slot - 1, cell.channel});
  });
  connect(actions_.nextSlot, &QAction::triggered, this, [this] {
    const Cell cell = vm_.selectedCell();
    // There is no bound test here: refresh() disables the action when the last slot is selected.
    vm_.selectCell({cell.slot + 1, cell.channel});
  });
  connect(actions_.usePattern, &QMenu::aboutToShow, this, [this] { rebuildPatternItems(); });

  // Each beside its whole-song counterpart: after Play and after Toggle Loop.
  const QList<QAction*> playback = playbackMenu.actions();
  actions_.playFromSlot = new QAction("Play From Selected Slot", this);
  actions_.playFromSlot->setShortcut(QKeySequence("Shift+Space"));
  window_.addAction(actions_.playFromSlot);
  // Qt inserts before the given action. With the menu starting as Play, Toggle Loop, separator,
  // value(1) is Toggle Loop, so this lands after Play. The list was taken before either insertion,
  // so value(2) below is still the separator. An index past the end gives null, which makes Qt
  // append.
  playbackMenu.insertAction(playback.value(1), actions_.playFromSlot);
  connect(actions_.playFromSlot, &QAction::triggered, this, [this] { vm_.playFromSelectedSlot(); });
  actions_.loopSlot = new QAction("Loop Selected Slot", this);
  actions_.loopSlot->setCheckable(true);
  actions_.loopSlot->setShortcut(QKeySequence("Alt+L"));  // Ctrl+L loops the song, Ctrl+Shift+L sets where
  window_.addAction(actions_.loopSlot);
  playbackMenu.insertAction(playback.value(2), actions_.loopSlot);
  // Qt emits triggered for a user's click or shortcut but not for setChecked(), so refresh() can
  // update the check mark without calling back into the view model.
  connect(actions_.loopSlot, &QAction::triggered, this, [this](bool on) { vm_.setLoopSelectedSlot(on); });

  auto& s = vm_.changed();
  observe(*this,
          {&s.project, &s.notes, &vm_.songEditor().changed().selectedSlot, &s.selectedChannelIndex,
           &s.isEditingText, &s.loopSelectedSlot},
          [this] { refresh(); });
  refresh();
}

// Also on the window, so the shortcuts work wherever the focus is.
QAction* SongCommands::add(QMenu& menu, const QString& title, const QKeySequence& shortcut) {
  QAction* const action = menu.addAction(title);
  action->setShortcut(shortcut);
  window_.addAction(action);
  return action;
}

// Runs just before the submenu shows, so the index each item captures matches the pattern list as
// it is at that moment. A cell value that equals no index leaves every item unchecked.
void SongCommands::rebuildPatternItems() {
  actions_.usePattern->clear();
  const Cell cell = vm_.selectedCell();
  const auto& patterns = vm_.project().channels[cell.channel].patterns;
  const auto current = vm_.project().order[cell.slot].cells[cell.channel];
  for (size_t i = 0; i < patterns.size(); ++i) {
    QAction* item = actions_.usePattern->addAction(QString::fromStdString(patterns[i]->name));
    item->setCheckable(true);
    item->setChecked(current == static_cast<int64_t>(i));
    connect(item, &QAction::triggered, this, [this, i] { vm_.choosePattern(static_cast<int64_t>(i)); });
  }
}

void SongCommands::fill(QMenu& menu) const {
  menu.addActions({actions_.slotCommands.begin(), actions_.slotCommands.end()});
  menu.addSeparator();
  menu.addActions({actions_.cellCommands.begin(), actions_.cellCommands.end()});
  menu.addMenu(actions_.usePattern);
  menu.addAction(actions_.renamePattern);
  menu.addSeparator();
  menu.addAction(actions_.removeUnused);
}

// The temporary menu only borrows the actions. They belong to other objects and outlive it when it
// is destroyed on return.
void SongCommands::showContextMenu(QPoint globalPosition) {
  QMenu menu(&window_);
  fill(menu);
  menu.exec(globalPosition);
}

void SongCommands::refresh() {
  const bool free = !vm_.isEditingText();
  const Cell cell = vm_.selectedCell();
  const Project& project = vm_.project();
  const size_t slots = project.order.size();
  const bool filled = project.cellPattern(cell.slot, cell.channel) != nullptr;
  // One entry per row of slotCommands, in the same order. With 4 slots and slot 0 selected, Delete
  // is enabled (4 > 1), Move Left is not (0 > 0 fails) and Move Right is (1 < 4). Set Loop Start
  // is off when the loop already starts at the selected slot.
  const bool enabled[] = {true, true, slots > 1, cell.slot > 0, cell.slot + 1 < slots,
                          project.loopStart != static_cast<int64_t>(cell.slot)};
  for (size_t i = 0; i < actions_.slotCommands.size(); ++i) actions_.slotCommands[i]->setEnabled(free && enabled[i]);
  actions_.cellCommands[0]->setEnabled(free);
  actions_.cellCommands[1]->setEnabled(free && filled);
  actions_.cellCommands[2]->setEnabled(free && filled);
  actions_.renamePattern->setEnabled(free && filled);
  actions_.usePattern->setEnabled(free);
  actions_.removeUnused->setEnabled(free);
  actions_.previousSlot->setEnabled(free && cell.slot > 0);
  actions_.nextSlot->setEnabled(free && cell.slot + 1 < slots);
  actions_.playFromSlot->setEnabled(free);
  actions_.loopSlot->setChecked(vm_.loopSelectedSlot());
}

}  // namespace varkoon
