#pragma once
#include <QObject>
#include <QPoint>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace varkoon {

class ProjectViewModel;

// The Song menu: the slot and cell commands with their shortcuts, the
// choice of an existing pattern for the selected cell, and the keys that
// select the slot before or after. The same actions make the strip's context
// menu. Play From Selected Slot and Loop Selected Slot go into the Playback
// menu. All are disabled while a text field is edited; those that cannot
// act on the selected slot or cell are disabled too.
class SongCommands final : public QObject {
 public:
  struct Actions {
    std::vector<QAction*> slotCommands;  // Insert … Set Loop Start, in menu order
    std::vector<QAction*> cellCommands;  // New Pattern … Clear Cell, in menu order
    QAction* renamePattern = nullptr;
    QAction* removeUnused = nullptr;
    QAction* previousSlot = nullptr;
    QAction* nextSlot = nullptr;
    QAction* playFromSlot = nullptr;
    QAction* loopSlot = nullptr;  // checkable
    QMenu* usePattern = nullptr;  // one item per pattern of the selected channel
  };

  SongCommands(ProjectViewModel& vm, QMenuBar& menuBar, QMenu& playbackMenu, QWidget& window);

  const Actions& actions() const { return actions_; }
  // The strip's context menu at a global position; returns once it closes.
  void showContextMenu(QPoint globalPosition);

 private:
  QAction* add(QMenu& menu, const QString& title, const QKeySequence& shortcut);
  void fill(QMenu& menu) const;
  void rebuildPatternItems();
  void refresh();

  ProjectViewModel& vm_;
  QWidget& window_;
  Actions actions_;
};

}  // namespace varkoon
