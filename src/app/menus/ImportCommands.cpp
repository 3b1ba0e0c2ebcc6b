/*
 * Adds two import actions directly behind an existing one and passes each to its own importer. The
 * importers are captured by reference, so they must live as long as the actions can be triggered.
 */
#include "app/menus/ImportCommands.hpp"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include "app/menus/MenuPlacement.hpp"
#include "viewmodel/documents/MidiImport.hpp"
#include "viewmodel/documents/UgeImport.hpp"

namespace varkoon {

ImportCommands::ImportCommands(MidiImport& midi, UgeImport& gameBoy, QMenuBar& menuBar, QAction& after,
                               QWidget& window)
    : QObject(&window) {
  const auto placement = placementAfter(menuBar, after);
  // With `after` in no menu of the bar, both getters keep returning null.
  if (!placement) return;
  importMidi_ = new QAction("Import MIDI\u2026", placement->menu);
  importUge_ = new QAction("Import Game Boy Song (.uge)\u2026", placement->menu);
  // A null `before` appends the items at the menu's end.
  placement->menu->insertActions(placement->before, {importMidi_, importUge_});
  window.addActions({importMidi_, importUge_});
  connect(importMidi_, &QAction::triggered, this, [&midi] { midi.importMidi(); });
  connect(importUge_, &QAction::triggered, this, [&gameBoy] { gameBoy.importUge(); });
}

}  // namespace varkoon
