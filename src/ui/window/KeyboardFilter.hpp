#pragma once
// The computer keyboard's side of playing notes in: while the editor window
// has the keyboard and no text field is being edited, the piano keys (by
// their physical position) go to the view model's keyboard piano, and in
// step entry Backspace, Tab, Left, Right, Home and End move the cursor
// (ahead of the menus: Left and Right nudge notes otherwise). A key released, a
// modifier pressed or the window losing the keyboard releases the notes.
//
//   new KeyboardFilter(vm, window);   // a child of the window
#include <QObject>

class QKeyEvent;
class QWidget;

namespace varkoon {

class ProjectViewModel;

class KeyboardFilter final : public QObject {
 public:
  KeyboardFilter(ProjectViewModel& vm, QWidget& window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool mine(QObject* watched) const;
  bool keyDown(const QKeyEvent& key);
  bool keyUp(const QKeyEvent& key);
  bool isStepKey(const QKeyEvent& key) const;
  void stepKey(const QKeyEvent& key);

  ProjectViewModel& vm_;
  QWidget& window_;
};

}  // namespace varkoon
