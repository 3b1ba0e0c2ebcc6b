#pragma once
#include <QObject>

class QAction;
class QMenuBar;
class QWidget;

namespace varkoon {

class ExportController;

// File → "Export…" (Ctrl+Shift+E), "Export MIDI…" and "Export for Game Boy
// (.uge)…", placed right after the one-click "Export WAV…" (`after`) in
// whichever menu holds it; all go to the export controller.
class ExportCommands final : public QObject {
 public:
  ExportCommands(ExportController& exports, QMenuBar& menuBar, QAction& after, QWidget& window);

  QAction* exportAudio() const { return exportAudio_; }
  QAction* exportMidi() const { return exportMidi_; }
  QAction* exportUge() const { return exportUge_; }

 private:
  QAction* exportAudio_ = nullptr;
  QAction* exportMidi_ = nullptr;
  QAction* exportUge_ = nullptr;
};

}  // namespace varkoon
