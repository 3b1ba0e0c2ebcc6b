/*
 * Creates the editing actions for selected notes and binds them to the view model. Some also get a
 * menu item; the rest work by their shortcuts alone, through the window. One refresh() decides
 * which are enabled, and it runs again when the selection or the text-editing state changes.
 */
#include "app/menus/NoteCommands.hpp"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QWidget>

#include "ui/widgets/Observe.hpp"
#include "viewmodel/ProjectViewModel.hpp"

namespace varkoon {

NoteCommands::NoteCommands(ProjectViewModel& vm, QMenu& editMenu, QAction* before, QWidget& window)
    : QObject(&window), vm_(vm), window_(window) {
  // add() puts an action on the window only; the insertActions call below is what gives these four
  // a menu item.
  actions_.cut = add("Cut", QKeySequence("Ctrl+X"));
  actions_.copy = add("Copy", QKeySequence("Ctrl+C"));
  actions_.paste = add("Paste", QKeySequence("Ctrl+V"));
  actions_.duplicate = add("Duplicate", QKeySequence("Ctrl+D"));
  editMenu.insertActions(before, {actions_.cut, actions_.copy, actions_.paste, actions_.duplicate});
  connect(actions_.cut, &QAction::triggered, this, [this] { vm_.cut(); });
  connect(actions_.copy, &QAction::triggered, this, [this] { vm_.copy(); });
  // The target is asked at the moment of the paste, so setPasteTarget() may be called after
  // construction. While none is set, the paste gets no tick.
  connect(actions_.paste, &QAction::triggered, this,
          [this] { vm_.paste(pasteTarget_ ? pasteTarget_() : std::nullopt); });
  connect(actions_.duplicate, &QAction::triggered, this, [this] { vm_.duplicate(); });

  // Each row pairs the address of an action pointer with its keys and direction, so the loop can
  // both fill `actions_` and connect the action.
  const std::pair<QAction**, std::pair<QKeySequence, Nudge>> nudges[] = {
      {&actions_.left, {QKeySequence(Qt::Key_Left), Nudge::left}},
      {&actions_.right, {QKeySequence(Qt::Key_Right), Nudge::right}},
      {&actions_.up, {QKeySequence(Qt::Key_Up), Nudge::up}},
      {&actions_.down, {QKeySequence(Qt::Key_Down), Nudge::down}},
      {&actions_.octaveUp, {QKeySequence("Shift+Up"), Nudge::octaveUp}},
      {&actions_.octaveDown, {QKeySequence("Shift+Down"), Nudge::octaveDown}},
  };
  for (const auto& [action, binding] : nudges) {
    *action = add({}, binding.first);
    // The direction is copied into the callback, since the table ends with the constructor.
    connect(*action, &QAction::triggered, this, [this, nudge = binding.second] { vm_.nudgeSelection(nudge); });
  }
  actions_.deselect = add({}, QKeySequence(Qt::Key_Escape));
  connect(actions_.deselect, &QAction::triggered, this, [this] { vm_.setSelection({}); });

  auto& s = vm_.changed();
  observe(*this, {&s.isEditingText, &s.selection}, [this] { refresh(); });
  // Sets the enabled states once, before a first change signal arrives. It must come after all
  // actions exist, because refresh() dereferences each of them.
  refresh();
}

// Also on the window, so the shortcuts work wherever the focus is.
QAction* NoteCommands::add(const QString& title, const QKeySequence& shortcut) {
  auto* const action = new QAction(title, this);
  action->setShortcut(shortcut);
  window_.addAction(action);
  return action;
}

// A disabled action does not take its shortcut, so the key goes on to the focused widget. With a
// text field in use and three notes selected, `selected` is false and Left moves the text cursor,
// not the notes.
void NoteCommands::refresh() {
  const bool editing = vm_.isEditingText();
  const bool selected = !editing && !vm_.selection().empty();
  for (QAction* const action : {actions_.cut, actions_.copy, actions_.duplicate, actions_.left, actions_.right,
                                actions_.up, actions_.down, actions_.octaveUp, actions_.octaveDown,
                                actions_.deselect})
    action->setEnabled(selected);
  // Paste needs no selection, so it depends on the view model's canPaste() instead.
  actions_.paste->setEnabled(!editing && vm_.canPaste());
}

}  // namespace varkoon
