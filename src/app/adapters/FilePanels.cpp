/*
 * Shows a file dialog modally and turns its first selected file into a path, with cancelling and
 * an empty selection both giving no value.
 */
#include "app/adapters/FilePanels.hpp"

#include <QApplication>
#include <QFile>
#include <QFileDialog>

namespace varkoon {

std::optional<std::filesystem::path> chosenFile(QFileDialog& dialog) {
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty() || files.first().isEmpty()) return std::nullopt;
  // encodeName gives the bytes the file system uses, so a name outside ASCII still opens.
  return std::filesystem::path(QFile::encodeName(files.first()).toStdString());
}

std::optional<std::filesystem::path> chooseFileToOpen(const QString& title, const QStringList& filters) {
  QFileDialog dialog(QApplication::activeWindow(), title);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters(filters);
  return chosenFile(dialog);
}

}  // namespace varkoon
