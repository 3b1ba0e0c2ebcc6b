/*
 * Puts the Game Boy import's questions into Qt: the file choice goes through the shared open
 * panel, and the report box is modal, so the caller waits until it is dismissed.
 */
#include "app/adapters/QtUgeImportDialogs.hpp"

#include <QApplication>
#include <QMessageBox>

#include "app/adapters/FilePanels.hpp"

namespace varkoon {

std::optional<std::filesystem::path> QtUgeImportDialogs::chooseUgeFile() {
  return chooseFileToOpen("Import Game Boy Song", {"hUGETracker song (*.uge *.UGE)", "All files (*)"});
}

void QtUgeImportDialogs::showReport(const std::string& report) {
  QMessageBox box(QMessageBox::Information, "Varkoon", "Imported the Game Boy song", QMessageBox::Ok,
                  QApplication::activeWindow());
  box.setInformativeText(QString::fromStdString(report));
  box.exec();
}

}  // namespace varkoon
