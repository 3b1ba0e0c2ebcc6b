/*
 * Mirrors the view model's alertMessage in a single message box, built at the first message that
 * can be shown and reused afterwards. Control runs from the observed change to refresh(), and from
 * the box's finished signal back to the view model.
 */
#include "ui/window/AlertPresenter.hpp"

#include <QMessageBox>
#include <QWidget>

#include "ui/widgets/Observe.hpp"
#include "viewmodel/ProjectViewModel.hpp"

namespace varkoon {

AlertPresenter::AlertPresenter(ProjectViewModel& vm, QWidget& window) : QObject(&window), vm_(vm), window_(window) {
  observe(*this, {&vm.changed().alertMessage}, [this] { refresh(); });
}

void AlertPresenter::refresh() {
  const auto& message = vm_.alertMessage();
  if (!message) {
    // Rejecting also emits finished, so the handler sets the already empty message to empty again.
    if (box_ && box_->isVisible()) box_->reject();
    return;
  }
  // The message stays in the view model, and MainView calls refresh() again when it is shown.
  if (!window_.isVisible()) return;
  QMessageBox& box = box_ ? *box_ : makeBox();
  box.setText(QString::fromStdString(*message));
  // A box that is already open just gets the new text.
  if (!box.isVisible()) box.open();
}

QMessageBox& AlertPresenter::makeBox() {
  box_ = new QMessageBox(&window_);  // owned by the window
  box_->setWindowTitle(QStringLiteral("Varkoon"));
  box_->setTextFormat(Qt::PlainText);
  box_->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
  box_->setWindowModality(Qt::WindowModal);
  connect(box_, &QDialog::finished, this, [this] { vm_.setAlertMessage(std::nullopt); });
  return *box_;
}

}  // namespace varkoon
