#pragma once
// Shows the view model's alertMessage in a "Varkoon" message box with one
// "OK" button, window-modal and without blocking the event loop. Dismissing
// it in any way clears the message; a later message shows it again.
#include <QObject>

class QMessageBox;
class QWidget;

namespace varkoon {

class ProjectViewModel;

class AlertPresenter : public QObject {
 public:
  // Owned by `window`; the box opens only while the window is shown.
  AlertPresenter(ProjectViewModel& vm, QWidget& window);

  // Null until the first message.
  QMessageBox* box() const { return box_; }
  // Follows the message now (also called when the window appears).
  void refresh();

 private:
  QMessageBox& makeBox();

  ProjectViewModel& vm_;
  QWidget& window_;
  QMessageBox* box_ = nullptr;
};

}  // namespace varkoon
