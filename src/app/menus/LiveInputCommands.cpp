/*
 * Keeps a set of checkable menu items and the MIDI source list in step with the view model. A
 * click calls the view model; its change signals then lead back to refresh() or rebuildMidiMenu(),
 * which copy the state into the items. The items hold no state of their own that other code should
 * rely on.
 */
#include "app/menus/LiveInputCommands.hpp"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QWidget>

#include "ui/widgets/Observe.hpp"
#include "viewmodel/live/MidiConnections.hpp"
#include "viewmodel/ProjectViewModel.hpp"

namespace varkoon {
namespace {

// Without a shortcut argument the sequence is empty, which leaves the action without keys.
QAction* checkableAction(QObject* parent, const QString& title, const QKeySequence& shortcut = {}) {
  auto* const action = new QAction(title, parent);
  action->setCheckable(true);
  action->setShortcut(shortcut);
  return action;
}

}  // namespace

LiveInputCommands::LiveInputCommands(ProjectViewModel& vm, QMenu& editMenu, QMenu& playbackMenu,
                                     QAction* playbackAnchor, QWidget& window)
    : QObject(&window), vm_(vm), window_(window) {
  actions_.keyboardPiano = checkableAction(this, "Keyboard Piano");
  actions_.stepEntry = checkableAction(this, "Step Entry", QKeySequence("Ctrl+T"));
  actions_.record = checkableAction(this, "Record", QKeySequence("Ctrl+R"));
  actions_.metronome = checkableAction(this, "Metronome");
  editMenu.addSeparator();
  editMenu.addActions({actions_.keyboardPiano, actions_.stepEntry});
  // Everything goes in front of the same anchor, so the call order is the menu order: Record,
  // Metronome, MIDI Input, separator, then the anchor.
  playbackMenu.insertActions(playbackAnchor, {actions_.record, actions_.metronome});
  actions_.midiInput = new QMenu("MIDI Input", &playbackMenu);
  playbackMenu.insertMenu(playbackAnchor, actions_.midiInput);
  playbackMenu.insertSeparator(playbackAnchor);
  // Just the two actions with shortcuts need to be on the window as well.
  window.addActions({actions_.stepEntry, actions_.record});

  // `triggered` reports a user's click but not setChecked(), so refresh() can set the check marks
  // without calling back into the view model. With `toggled` it would.
  connect(actions_.keyboardPiano, &QAction::triggered, this, [this](bool on) { vm_.liveInput().setKeyboardPiano(on); });
  connect(actions_.stepEntry, &QAction::triggered, this, [this](bool on) { vm_.liveInput().setStepEntry(on); });
  // Unchecking Record stops through the general stop() of the view model, not through the live
  // input.
  connect(actions_.record, &QAction::triggered, this, [this](bool on) { on ? vm_.liveInput().record() : vm_.stop(); });
  connect(actions_.metronome, &QAction::triggered, this, [this](bool on) { vm_.liveInput().setMetronome(on); });

  auto& live = vm_.liveInput().changed();
  observe(*this, {&live.keyboardPiano, &live.stepEntry, &live.recording, &live.metronome, &vm_.changed().isEditingText},
          [this] { refresh(); });
  observe(*this, {&vm_.midi().changed()}, [this] { rebuildMidiMenu(); });
  // The observers run on changes, so the initial state has to be copied once by hand.
  refresh();
  rebuildMidiMenu();
}

void LiveInputCommands::refresh() {
  actions_.keyboardPiano->setChecked(vm_.liveInput().keyboardPiano());
  actions_.stepEntry->setChecked(vm_.liveInput().stepEntry());
  actions_.record->setChecked(vm_.liveInput().recording());
  // Disabled during text editing, so that Ctrl+R does not start a recording from within a text
  // field.
  actions_.record->setEnabled(!vm_.isEditingText());
  actions_.metronome->setChecked(vm_.liveInput().metronome());
}

// Builds the list from nothing on a change, so sources that came, went or were connected elsewhere
// need no separate handling.
void LiveInputCommands::rebuildMidiMenu() {
  QMenu& menu = *actions_.midiInput;
  menu.clear();
  if (!vm_.midi().available()) {
    menu.addAction(MidiConnections::noSystemMessage)->setEnabled(false);
    return;
  }
  // A disabled line stands in for the list, so the submenu does not open empty.
  if (vm_.midi().sources().empty()) menu.addAction("No MIDI sources")->setEnabled(false);
  for (const auto& source : vm_.midi().sources()) {
    QAction* const item = menu.addAction(QString::fromStdString(source.name));
    item->setCheckable(true);
    item->setChecked(source.connected);
    // The name is copied into the callback because `source` is gone by the time of a click. The
    // name is also what identifies the source to the view model.
    connect(item, &QAction::triggered, this,
            [this, name = source.name](bool on) { vm_.midi().setConnected(name, on); });
  }
}

}  // namespace varkoon
