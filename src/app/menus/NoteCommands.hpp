#pragma once
#include <QObject>
#include <cstdint>
#include <functional>
#include <optional>

class QAction;
class QMenu;
class QWidget;

namespace varkoon {

class ProjectViewModel;

// The commands on several notes: Cut, Copy, Paste and Duplicate in the Edit
// menu, and the selection keys, which have no menu item: the arrows move
// the selection a grid step or a row, Shift+Up and Shift+Down an octave, and
// Escape empties it. All are disabled while a text field is edited, so the
// field keeps its own keys; those that act on the selection also while it
// is empty.
class NoteCommands final : public QObject {
 public:
  struct Actions {
    QAction* cut = nullptr;
    QAction* copy = nullptr;
    QAction* paste = nullptr;
    QAction* duplicate = nullptr;
    QAction* left = nullptr;
    QAction* right = nullptr;
    QAction* up = nullptr;
    QAction* down = nullptr;
    QAction* octaveUp = nullptr;
    QAction* octaveDown = nullptr;
    QAction* deselect = nullptr;
  };
  // Where a paste lands: the tick under the pointer, or none.
  using PasteTarget = std::function<std::optional<int64_t>()>;

  // The menu items go into `editMenu` before `before`.
  NoteCommands(ProjectViewModel& vm, QMenu& editMenu, QAction* before, QWidget& window);

  void setPasteTarget(PasteTarget target) { pasteTarget_ = std::move(target); }
  const Actions& actions() const { return actions_; }

 private:
  QAction* add(const QString& title, const QKeySequence& shortcut);
  void refresh();

  ProjectViewModel& vm_;
  QWidget& window_;
  PasteTarget pasteTarget_;
  Actions actions_;
};

}  // namespace varkoon
