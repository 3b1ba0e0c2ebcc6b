#pragma once
#include <QObject>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace varkoon {

class ProjectViewModel;

// The menu items for playing notes in: Edit ▸ Keyboard Piano and Step Entry;
// Playback ▸ Record, Metronome and the MIDI Input submenu, which lists the
// MIDI sources with a check mark on the connected ones (or says that there
// is no MIDI system). They follow the view model's signals.
class LiveInputCommands final : public QObject {
 public:
  struct Actions {
    QAction* keyboardPiano = nullptr;  // checkable
    QAction* stepEntry = nullptr;      // checkable
    QAction* record = nullptr;         // checkable
    QAction* metronome = nullptr;      // checkable
    QMenu* midiInput = nullptr;
  };

  // The Playback items go before `playbackAnchor`.
  LiveInputCommands(ProjectViewModel& vm, QMenu& editMenu, QMenu& playbackMenu, QAction* playbackAnchor,
                    QWidget& window);

  const Actions& actions() const { return actions_; }

 private:
  void refresh();
  void rebuildMidiMenu();

  ProjectViewModel& vm_;
  QWidget& window_;
  Actions actions_;
};

}  // namespace varkoon
