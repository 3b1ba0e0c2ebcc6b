#pragma once
#include <QDialog>
#include <QString>
#include <span>
#include <vector>

class QMenuBar;
class QTreeWidget;

namespace varkoon {

// One command of the menus that has a keyboard shortcut.
struct MenuShortcut {
  QString menu;     // "File", or "File › Open Recent" for a submenu
  QString command;  // the item's title
  QString keys;     // its shortcuts as Linux shows them, "Backspace, Del"
};

// Every menu item with a shortcut, in menu order, read from the menu bar's
// own actions, so the list is the menus as they are now.
std::vector<MenuShortcut> menuShortcuts(const QMenuBar& menuBar);

// The mouse gestures that have no menu item, as a command and how to do it.
struct Gesture {
  const char* command;
  const char* how;
};
inline constexpr Gesture pianoRollGestures[] = {
    {"Add a note", "Click an empty cell; drag right to lengthen it"},
    {"Select a note", "Click it"},
    {"Move a note", "Drag it (in time and pitch)"},
    {"Change a note's length", "Drag near its right end"},
    {"Slide a note", "Alt+drag it up or down to the pitch it slides to"},
    {"Delete a note", "Right-click it, or Ctrl+click"},
    {"Select several notes", "Shift+click each, or Shift+drag a band from an empty cell"},
    {"Add notes to the selection", "Ctrl+Shift+drag a band from an empty cell"},
    {"Move or resize several notes", "Select them, then drag one of them, or its right end"},
    {"Set a note's velocity", "Drag its bar in the lane under the roll up or down (the selected notes move together)"},
    {"Move the selection by a grid step", "Left, Right"},
    {"Move it by a semitone (a drum row)", "Up, Down"},
    {"Move it by an octave", "Shift+Up, Shift+Down"},
    {"Clear the selection", "Escape"},
    {"Play notes (Keyboard Piano)", "Z S X D C V G B H N J M , L . ; / from C; Q 2 W 3 E R 5 T 6 Y 7 U I 9 O 0 P [ = ] "
                                    "an octave up (by position, on any layout)"},
    {"Play drums on the noise channel", "Z kick, X snare, C hat, V noise"},
    {"Octave down, up", "Page Down, Page Up"},
    {"Step entry: back a step, on a step", "Backspace (removes the notes there); Tab or Right"},
    {"Step entry: move the cursor, keeping the notes", "Left, Right; Home, End (the pattern's first, last step)"},
    {"Step entry: place the cursor", "Click an empty cell"},
    {"Zoom", "Ctrl+wheel, about the pointer"},
    {"Scroll while dragging", "Drag a note past the edge of the roll"},
    {"Play from a bar", "Click the bar in the ruler above the roll"},
};
inline constexpr Gesture stripGestures[] = {
    {"Select a cell", "Click it"},
    {"Place its pattern in another slot", "Drag the cell along its row"},
    {"Place an independent copy there", "Ctrl+drag the cell along its row"},
    {"Slot and pattern commands", "Right-click a cell"},
};
inline constexpr Gesture menuBarKeys[] = {
    {"Open a menu", "Alt and the underlined letter of its title"},
    {"Open the first menu", "F10"},
};
inline constexpr Gesture controlKeys[] = {
    {"Move to the next, previous control", "Tab, Shift+Tab (a ring shows which)"},
    {"Step a value, choose the next option", "Up, Down, Left, Right"},
    {"Press a button, type a tempo", "Space, Return"},
    {"Back to the piano roll", "Click the grid"},
};

// The list's groups of gestures, after the menus.
struct GestureGroup {
  const char* title;
  std::span<const Gesture> gestures;
};
inline constexpr GestureGroup gestureGroups[] = {
    {"Menu bar", menuBarKeys},
    {"Controls", controlKeys},
    {"Piano roll", pianoRollGestures},
    {"Sequencer strip", stripGestures}};

// Help → Keyboard Shortcuts: a window listing menuShortcuts and the
// gestureGroups, read again each time it is shown.
class ShortcutList final : public QDialog {
 public:
  ShortcutList(const QMenuBar& menuBar, QWidget* parent);

  void refresh();
  const QTreeWidget& tree() const { return *tree_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void fitRows();

  const QMenuBar& menuBar_;
  QTreeWidget* tree_;  // owned by the dialog
};

}  // namespace varkoon
