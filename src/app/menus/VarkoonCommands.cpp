/*
 * Creates the File, Edit and Playback menus and keeps their actions in step with the view model. A
 * click or shortcut calls the view model, whose change signals then run refresh() or the project
 * observer to set titles, check marks and enabled states. Channel items are rebuilt when the
 * song's channel identities change. An application-wide event filter lets a chosen set of
 * shortcuts through even while a text field has the focus, and it reads the same actions the menus
 * show.
 */
#include "app/menus/VarkoonCommands.hpp"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QWidget>
#include <algorithm>

#include "app/menus/NoteCommands.hpp"
#include "ui/widgets/Observe.hpp"
#include "viewmodel/ProjectViewModel.hpp"

namespace varkoon {
namespace {

QString playTitle(bool playing) { return playing ? "Stop" : "Play"; }

}  // namespace

// The order matters: refresh() dereferences actions made by all three builders, so they run first.
// The event filter goes in last because isCommandKey() reads those actions for each key it is
// asked about.
VarkoonCommands::VarkoonCommands(ProjectViewModel& vm, QMenuBar& menuBar, QWidget& window)
    : QObject(&window), vm_(vm), window_(window) {
  buildFileMenu(menuBar);
  buildEditMenu(menuBar);
  buildPlaybackMenu(menuBar);
  // F10 opens the first menu, as it does in the desktop's other programs.
  connect(new QShortcut(QKeySequence(Qt::Key_F10), &window_), &QShortcut::activated, this,
          [&menuBar] { menuBar.setActiveAction(menuBar.actions().value(0)); });
  auto& s = vm_.changed();
  observe(*this, {&s.isPlaying, &s.isEditingText, &s.selection, &s.undoStack, &s.redoStack, &s.previewNotes,
                  &s.followPlayhead},
          [this] { refresh(); });
  // Loop state and channels are part of the project, so they follow its signal and not refresh().
  // The signal also fires for other edits, which rebuildChannelItems() passes over cheaply by
  // comparing identities.
  observe(*this, {&s.project}, [this] {
    rebuildChannelItems();
    actions_.toggleLoop->setChecked(vm_.project().loop);
  });
  refresh();
  actions_.toggleLoop->setChecked(vm_.project().loop);
  qApp->installEventFilter(this);
}

// A shortcut fires only when the focused widget leaves its ShortcutOverride
// unaccepted; text fields accept it for their editing keys.
bool VarkoonCommands::eventFilter(QObject* /*watched*/, QEvent* event) {
  if (event->type() != QEvent::ShortcutOverride) return false;
  const auto* const key = static_cast<QKeyEvent*>(event);
  if (!isCommandKey(QKeySequence(key->keyCombination()))) return false;
  // Both steps are needed. Returning true keeps the event from the focused widget, which could
  // accept it, and ignore() leaves it unaccepted, so Qt goes on to match the key against the
  // shortcuts.
  event->ignore();
  return true;
}

// The shortcuts with the command key for documents, undo, loop and channel
// selection. Select All is left to the text field, as are Space and Delete.
bool VarkoonCommands::isCommandKey(const QKeySequence& keys) const {
  // Collected on each call because rebuildChannelItems() replaces the channel actions; a stored
  // copy would hold deleted pointers.
  std::vector<QAction*> commands{actions_.newProject, actions_.open, actions_.save,       actions_.saveAs,
                                 actions_.exportWAV,  actions_.quit, actions_.undo,       actions_.redo,
                                 actions_.toggleLoop};
  commands.insert(commands.end(), actions_.channels.begin(), actions_.channels.end());
  return std::ranges::any_of(commands, [&](const QAction* action) { return action->shortcuts().contains(keys); });
}

QAction* VarkoonCommands::add(QMenu& menu, const QString& title, const QKeySequence& shortcut) {
  QAction* const action = menu.addAction(title);
  action->setShortcut(shortcut);
  window_.addAction(action);
  return action;
}

void VarkoonCommands::buildFileMenu(QMenuBar& menuBar) {
  QMenu& menu = *menuBar.addMenu("&File");
  actions_.newProject = add(menu, "New", QKeySequence("Ctrl+N"));
  actions_.open = add(menu, "Open\u2026", QKeySequence("Ctrl+O"));
  menu.addSeparator();
  actions_.save = add(menu, "Save", QKeySequence("Ctrl+S"));
  actions_.saveAs = add(menu, "Save As\u2026", QKeySequence("Ctrl+Shift+S"));
  menu.addSeparator();
  actions_.exportWAV = add(menu, "Export WAV\u2026", QKeySequence("Ctrl+E"));
  menu.addSeparator();
  actions_.quit = add(menu, "Quit", QKeySequence("Ctrl+Q"));
  connect(actions_.newProject, &QAction::triggered, this, [this] { vm_.newProject(); });
  connect(actions_.open, &QAction::triggered, this, [this] { vm_.open(); });
  connect(actions_.save, &QAction::triggered, this, [this] { vm_.save(); });
  connect(actions_.saveAs, &QAction::triggered, this, [this] { vm_.saveAs(); });
  // Closing the window is how the editor quits, with its final save.
  connect(actions_.quit, &QAction::triggered, &window_, &QWidget::close);
}

void VarkoonCommands::buildEditMenu(QMenuBar& menuBar) {
  QMenu& menu = *menuBar.addMenu("&Edit");
  actions_.undo = add(menu, "Undo", QKeySequence("Ctrl+Z"));
  actions_.redo = add(menu, "Redo", QKeySequence("Ctrl+Shift+Z"));
  menu.addSeparator();
  actions_.deleteNote = add(menu, "Delete Note", QKeySequence(Qt::Key_Backspace));
  // Replaces the single shortcut given to add(), so that both keys delete.
  actions_.deleteNote->setShortcuts({QKeySequence(Qt::Key_Backspace), QKeySequence(Qt::Key_Delete)});
  // A menu shows only an action's first shortcut, unless its text carries them after a tab.
  QStringList keys;
  for (const QKeySequence& shortcut : actions_.deleteNote->shortcuts()) keys << shortcut.toString(QKeySequence::NativeText);
  // Where the native names are Backspace and Del, the text becomes "Delete Note", a tab, then
  // "Backspace, Del". It is built from the shortcuts themselves, so the two cannot disagree.
  actions_.deleteNote->setText("Delete Note\t" + keys.join(", "));
  actions_.selectAll = add(menu, "Select All Notes", QKeySequence("Ctrl+A"));
  actions_.selectNone = add(menu, "Select None", QKeySequence("Ctrl+Shift+A"));
  noteCommands_ = new NoteCommands(vm_, menu, actions_.deleteNote, window_);
  connect(actions_.undo, &QAction::triggered, this, [this] { vm_.undo(); });
  connect(actions_.redo, &QAction::triggered, this, [this] { vm_.redo(); });
  connect(actions_.deleteNote, &QAction::triggered, this, [this] { vm_.deleteSelection(); });
  connect(actions_.selectAll, &QAction::triggered, this, [this] { vm_.selectAll(); });
  connect(actions_.selectNone, &QAction::triggered, this, [this] { vm_.setSelection({}); });
}

void VarkoonCommands::buildPlaybackMenu(QMenuBar& menuBar) {
  playbackMenu_ = menuBar.addMenu("&Playback");
  actions_.playStop = add(*playbackMenu_, playTitle(false), QKeySequence(Qt::Key_Space));
  actions_.toggleLoop = add(*playbackMenu_, "Toggle Loop", QKeySequence("Ctrl+L"));
  actions_.toggleLoop->setCheckable(true);
  playbackMenu_->addSeparator();
  actions_.previewNotes = addCheckable(*playbackMenu_, "Preview Notes", [this](bool on) { vm_.setPreviewNotes(on); });
  actions_.followPlayhead =
      addCheckable(*playbackMenu_, "Follow Playhead", [this](bool on) { vm_.setFollowPlayhead(on); });
  playbackMenu_->addSeparator();
  // The state is read at the time of the click, not from the title, so one action serves for both
  // starting and stopping.
  connect(actions_.playStop, &QAction::triggered, this, [this] { vm_.isPlaying() ? vm_.stop() : vm_.play(); });
  connect(actions_.toggleLoop, &QAction::triggered, this, [this] { vm_.toggleLoop(); });
  // Called after the last separator is added, since add() appends and the channel items belong at
  // the end of the menu. It also needs playbackMenu_ to be set.
  rebuildChannelItems();
}

// Checked from the view model in refresh(); a click hands the new state over.
QAction* VarkoonCommands::addCheckable(QMenu& menu, const QString& title, std::function<void(bool)> toggled) {
  QAction* const action = menu.addAction(title);
  action->setCheckable(true);
  // Uses triggered and not toggled: setChecked() in refresh() emits only the latter, so updating
  // the mark does not call the view model again.
  connect(action, &QAction::triggered, this, std::move(toggled));
  return action;
}

// The items are identified by channel identity; rebuilt only when those change.
void VarkoonCommands::rebuildChannelItems() {
  std::vector<std::string> ids;
  for (const Channel& channel : vm_.project().channels) ids.emplace_back(channel.id());
  // The comparison includes order, so adding, removing or reordering channels rebuilds the items,
  // while an edit inside a channel leaves them alone. On the first call an empty list matches a
  // song without channels and nothing is built.
  if (ids == channelIds_) return;
  channelIds_ = std::move(ids);
  for (QAction* const action : actions_.channels) {
    playbackMenu_->removeAction(action);
    window_.removeAction(action);
    // Deletion waits for the event loop, so an action whose own signal led to this rebuild is not
    // destroyed while it is still emitting. Removing it from menu and window first takes it out of
    // use at once.
    action->deleteLater();
  }
  actions_.channels.clear();
  const auto& channels = vm_.project().channels;
  for (size_t index = 0; index < channels.size(); ++index) {
    const std::string_view label = channel_kind::label(channels[index].kind);
    const QString title = "Select " + QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size()));
    // Digits count from one: index 0 gets Ctrl+1, index 4 gets Ctrl+5.
    const QString digit = QString::number(index + 1).left(1);
    QAction* const action = add(*playbackMenu_, title, QKeySequence("Ctrl+" + digit));
    // The captured index stays right because a change in the channel order alters the identities
    // and replaces these actions.
    connect(action, &QAction::triggered, this, [this, index] { vm_.setSelectedChannelIndex(index); });
    actions_.channels.push_back(action);
  }
}

void VarkoonCommands::refresh() {
  const bool editingText = vm_.isEditingText();
  // Undo and redo do not depend on editingText, unlike the note commands below, because their
  // shortcuts are among those the event filter takes from a text field.
  actions_.undo->setEnabled(vm_.canUndo());
  actions_.redo->setEnabled(vm_.canRedo());
  actions_.deleteNote->setEnabled(!editingText && !vm_.selection().empty());
  actions_.selectAll->setEnabled(!editingText);
  actions_.selectNone->setEnabled(!editingText && !vm_.selection().empty());
  actions_.playStop->setEnabled(!editingText);
  actions_.playStop->setText(playTitle(vm_.isPlaying()));
  actions_.previewNotes->setChecked(vm_.previewNotes());
  actions_.followPlayhead->setChecked(vm_.followPlayhead());
}

}  // namespace varkoon
