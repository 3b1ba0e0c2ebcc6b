#include "app/menus/ImportCommands.hpp"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include "viewmodel/MidiImport.hpp"

namespace varkoon {

ImportCommands::ImportCommands(MidiImport& imports, QMenuBar& menuBar, QAction& after, QWidget& window)
    : QObject(&window) {
  for (QAction* const item : menuBar.actions()) {
    QMenu* const menu = item->menu();
    if (!menu) continue;
    const auto actions = menu->actions();
    const auto at = actions.indexOf(&after);
    if (at < 0) continue;
    importMidi_ = new QAction("Import MIDI\u2026", menu);
    menu->insertAction(at + 1 < actions.size() ? actions[at + 1] : nullptr, importMidi_);
    window.addAction(importMidi_);
    connect(importMidi_, &QAction::triggered, this, [&imports] { imports.importMidi(); });
    return;
  }
}

}  // namespace varkoon
