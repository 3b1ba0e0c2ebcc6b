#include "app/adapters/QtUgeImportDialogs.hpp"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>

namespace varkoon {

std::optional<std::filesystem::path> QtUgeImportDialogs::chooseUgeFile() {
  QFileDialog dialog(QApplication::activeWindow(), "Import Game Boy Song");
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters({"hUGETracker song (*.uge *.UGE)", "All files (*)"});
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty() || files.first().isEmpty()) return std::nullopt;
  return std::filesystem::path(QFile::encodeName(files.first()).toStdString());
}

void QtUgeImportDialogs::showReport(const std::string& report) {
  QMessageBox box(QMessageBox::Information, "Varkoon", "Imported the Game Boy song", QMessageBox::Ok,
                  QApplication::activeWindow());
  box.setInformativeText(QString::fromStdString(report));
  box.exec();
}

}  // namespace varkoon
