#pragma once
#include <QObject>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QKeySequence;
class QMenu;
class QMenuBar;
class QWidget;

namespace varkoon {

class NoteCommands;
class ProjectViewModel;

// The File, Edit and Playback menus. Each action calls one view-model
// operation; titles and enabled states follow the view model's signals, and
// a disabled action's shortcut does nothing. The actions are also added to
// `window`, so their shortcuts work wherever the menu bar is drawn. The
// command-key shortcuts win over a focused text field, which would otherwise
// claim Ctrl+Z and Ctrl+Shift+Z for its own text.
class VarkoonCommands final : public QObject {
 public:
  struct Actions {
    QAction* newProject = nullptr;
    QAction* open = nullptr;
    QAction* save = nullptr;
    QAction* saveAs = nullptr;
    QAction* exportWAV = nullptr;
    QAction* quit = nullptr;
    QAction* undo = nullptr;
    QAction* redo = nullptr;
    QAction* deleteNote = nullptr;
    QAction* selectAll = nullptr;
    QAction* selectNone = nullptr;
    QAction* playStop = nullptr;
    QAction* toggleLoop = nullptr;  // checkable
    QAction* previewNotes = nullptr;    // checkable
    QAction* followPlayhead = nullptr;  // checkable
    std::vector<QAction*> channels;  // one per channel of the song, in order
  };

  VarkoonCommands(ProjectViewModel& vm, QMenuBar& menuBar, QWidget& window);

  const Actions& actions() const { return actions_; }
  QMenu& playbackMenu() const { return *playbackMenu_; }
  // Cut, Copy, Paste, Duplicate and the selection keys.
  NoteCommands& noteCommands() const { return *noteCommands_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool isCommandKey(const QKeySequence& keys) const;
  void buildFileMenu(QMenuBar& menuBar);
  void buildEditMenu(QMenuBar& menuBar);
  void buildPlaybackMenu(QMenuBar& menuBar);
  QAction* add(QMenu& menu, const QString& title, const QKeySequence& shortcut);
  QAction* addCheckable(QMenu& menu, const QString& title, std::function<void(bool)> toggled);
  void rebuildChannelItems();
  void refresh();

  ProjectViewModel& vm_;
  QWidget& window_;
  QMenu* playbackMenu_ = nullptr;  // owned by the menu bar
  NoteCommands* noteCommands_ = nullptr;  // a child of the window
  std::vector<std::string> channelIds_;
  Actions actions_;
};

}  // namespace varkoon
