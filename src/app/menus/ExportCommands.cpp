#include "app/menus/ExportCommands.hpp"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include "viewmodel/ExportController.hpp"

namespace varkoon {

ExportCommands::ExportCommands(ExportController& exports, QMenuBar& menuBar, QAction& after, QWidget& window)
    : QObject(&window) {
  for (QAction* const item : menuBar.actions()) {
    QMenu* const menu = item->menu();
    if (!menu) continue;
    const auto actions = menu->actions();
    const auto at = actions.indexOf(&after);
    if (at < 0) continue;
    QAction* const before = at + 1 < actions.size() ? actions[at + 1] : nullptr;
    connect(&after, &QAction::triggered, this, [&exports] { exports.exportWAV(); });
    exportAudio_ = new QAction("Export\u2026", menu);
    exportAudio_->setShortcut(QKeySequence("Ctrl+Shift+E"));
    exportMidi_ = new QAction("Export MIDI\u2026", menu);
    menu->insertActions(before, {exportAudio_, exportMidi_});
    window.addActions({exportAudio_, exportMidi_});
    connect(exportAudio_, &QAction::triggered, this, [&exports] { exports.exportAudio(); });
    connect(exportMidi_, &QAction::triggered, this, [&exports] { exports.exportMidi(); });
    return;
  }
}

}  // namespace varkoon
