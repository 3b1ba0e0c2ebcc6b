#pragma once
#include <QObject>

class QAction;
class QMenuBar;
class QWidget;

namespace varkoon {

class MidiImport;
class UgeImport;

// File → "Import MIDI…" and "Import Game Boy Song (.uge)…", placed right
// after `after` in whichever menu holds it.
class ImportCommands final : public QObject {
 public:
  ImportCommands(MidiImport& midi, UgeImport& gameBoy, QMenuBar& menuBar, QAction& after, QWidget& window);

  QAction* importMidi() const { return importMidi_; }
  QAction* importUge() const { return importUge_; }

 private:
  QAction* importMidi_ = nullptr;
  QAction* importUge_ = nullptr;
};

}  // namespace varkoon
