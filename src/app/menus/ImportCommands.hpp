#pragma once
#include <QObject>

class QAction;
class QMenuBar;
class QWidget;

namespace varkoon {

class MidiImport;

// File → "Import MIDI…", placed right after `after` in whichever menu holds it.
class ImportCommands final : public QObject {
 public:
  ImportCommands(MidiImport& imports, QMenuBar& menuBar, QAction& after, QWidget& window);

  QAction* importMidi() const { return importMidi_; }

 private:
  QAction* importMidi_ = nullptr;
};

}  // namespace varkoon
