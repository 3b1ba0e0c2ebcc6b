#include "app/menus/ImportCommands.hpp"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include "app/menus/MenuPlacement.hpp"
#include "viewmodel/documents/MidiImport.hpp"

namespace varkoon {

ImportCommands::ImportCommands(MidiImport& imports, QMenuBar& menuBar, QAction& after, QWidget& window)
    : QObject(&window) {
  const auto placement = placementAfter(menuBar, after);
  if (!placement) return;
  importMidi_ = new QAction("Import MIDI\u2026", placement->menu);
  placement->menu->insertAction(placement->before, importMidi_);
  window.addAction(importMidi_);
  connect(importMidi_, &QAction::triggered, this, [&imports] { imports.importMidi(); });
}

}  // namespace varkoon
