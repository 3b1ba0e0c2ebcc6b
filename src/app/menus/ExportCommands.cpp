/*
 * Adds three export actions directly behind an existing one and connects all four to the export
 * controller. The constructor does the whole job in order: find the place, create and insert the
 * actions, connect them.
 */
#include "app/menus/ExportCommands.hpp"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include "app/menus/MenuPlacement.hpp"
#include "viewmodel/documents/ExportController.hpp"

namespace varkoon {

ExportCommands::ExportCommands(ExportController& exports, QMenuBar& menuBar, QAction& after, QWidget& window)
    : QObject(&window) {
  const auto placement = placementAfter(menuBar, after);
  // Without a place nothing is connected, not even `after`, and the getters return null.
  if (!placement) return;
  connect(&after, &QAction::triggered, this, [&exports] { exports.exportWAV(); });
  exportAudio_ = new QAction("Export\u2026", placement->menu);
  exportAudio_->setShortcut(QKeySequence("Ctrl+Shift+E"));
  exportMidi_ = new QAction("Export MIDI\u2026", placement->menu);
  exportUge_ = new QAction("Export for Game Boy (.uge)\u2026", placement->menu);
  placement->menu->insertActions(placement->before, {exportAudio_, exportMidi_, exportUge_});
  // A shortcut is active through the widgets that hold its action; the window makes it independent
  // of the menu.
  window.addActions({exportAudio_, exportMidi_, exportUge_});
  connect(exportAudio_, &QAction::triggered, this, [&exports] { exports.exportAudio(); });
  connect(exportMidi_, &QAction::triggered, this, [&exports] { exports.exportMidi(); });
  connect(exportUge_, &QAction::triggered, this, [&exports] { exports.exportUge(); });
}

}  // namespace varkoon
