/*
 * Asks the user questions in modal Qt dialogs and turns the answers into plain C++ values. Every
 * method blocks until the dialog closes, and backing out gives nullopt, false or
 * DiscardChoice::cancel. Both file choosers set up a QFileDialog, start it in the folder taken
 * from the settings, and leave it to chosenFile to run it and convert the path.
 */
#include "app/adapters/QtDialogs.hpp"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include "app/StartFolder.hpp"

namespace varkoon {
namespace {

QString qt(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// "Varkoon project (*.varkoon)"
QString nameFilter(const FileFilter& filter) { return qt(filter.name) + " (" + qt(filter.pattern) + ")"; }

// The pattern's extension without "*.", empty for "*".
QString suffix(const FileFilter& filter) {
  // Expects one extension: "*.varkoon" gives "varkoon", while everything after the first two
  // characters would be kept of a longer list.
  const QString pattern = qt(filter.pattern);
  return pattern.startsWith("*.") ? pattern.mid(2) : QString();
}

// Runs the prepared dialog. encodeName turns Qt's UTF-16 name into the bytes the file system uses,
// so names beyond ASCII survive.
std::optional<std::filesystem::path> chosenFile(QFileDialog& dialog) {
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty() || files.first().isEmpty()) return std::nullopt;
  return std::filesystem::path(QFile::encodeName(files.first()).toStdString());
}

}  // namespace

DiscardChoice QtDialogs::askToSaveChanges(const std::string& message, const std::string& informativeText) {
  QMessageBox box(QMessageBox::Warning, "Varkoon", qt(message), QMessageBox::NoButton,
                  QApplication::activeWindow());
  box.setInformativeText(qt(informativeText));
  // The labels are taken by position, so discardButtons must keep the order save, discard, cancel.
  QPushButton* const save = box.addButton(qt(dialogs::discardButtons[0]), QMessageBox::AcceptRole);
  QPushButton* const discard = box.addButton(qt(dialogs::discardButtons[1]), QMessageBox::DestructiveRole);
  QPushButton* const cancel = box.addButton(qt(dialogs::discardButtons[2]), QMessageBox::RejectRole);
  box.setDefaultButton(save);
  // Escape and closing the box count as this button, so neither discards the changes.
  box.setEscapeButton(cancel);
  box.exec();
  if (box.clickedButton() == save) return DiscardChoice::save;
  if (box.clickedButton() == discard) return DiscardChoice::discard;
  return DiscardChoice::cancel;
}

bool QtDialogs::confirm(const std::string& message, const std::string& informativeText, const std::string& action) {
  QMessageBox box(QMessageBox::Warning, "Varkoon", qt(message), QMessageBox::NoButton, QApplication::activeWindow());
  box.setInformativeText(qt(informativeText));
  QPushButton* const act = box.addButton(qt(action), QMessageBox::DestructiveRole);
  QPushButton* const cancel = box.addButton(QMessageBox::Cancel);
  // Enter carries out the action here; Escape backs out.
  box.setDefaultButton(act);
  box.setEscapeButton(cancel);
  box.exec();
  return box.clickedButton() == act;
}

std::optional<std::filesystem::path> QtDialogs::chooseFileToOpen(std::span<const FileFilter> filters) {
  QFileDialog dialog(QApplication::activeWindow(), "Open");
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  QStringList names;
  for (const FileFilter& filter : filters) names << nameFilter(filter);
  dialog.setNameFilters(names);
  startInTheDocumentsFolder(dialog);
  return chosenFile(dialog);
}

std::optional<std::filesystem::path> QtDialogs::chooseSaveLocation(const std::string& proposedName, SaveType type) {
  const FileFilter filter = dialogs::saveFilter(type);
  QFileDialog dialog(QApplication::activeWindow(), type == SaveType::project ? "Save As" : "Export WAV");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(nameFilter(filter));
  // A name typed without an extension gets the type's own.
  dialog.setDefaultSuffix(suffix(filter));
  startInTheDocumentsFolder(dialog);
  // The folder is set before the name, so the proposed file is selected in that folder.
  dialog.selectFile(qt(proposedName));
  return chosenFile(dialog);
}

void QtDialogs::startInTheDocumentsFolder(QFileDialog& dialog) const {
  dialog.setDirectory(QFile::decodeName(dialogStartFolder(settings_).c_str()));
}

std::optional<std::string> QtDialogs::askForText(const std::string& title, const std::string& label,
                                                 const std::string& initial) {
  // Tells Cancel from an empty answer: OK on an empty field returns an empty string, not nullopt.
  bool accepted = false;
  const QString text = QInputDialog::getText(QApplication::activeWindow(), QString::fromStdString(title),
                                             QString::fromStdString(label), QLineEdit::Normal,
                                             QString::fromStdString(initial), &accepted);
  if (!accepted) return std::nullopt;
  return text.toStdString();
}

}  // namespace varkoon
