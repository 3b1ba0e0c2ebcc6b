#pragma once
#include "viewmodel/ports/Dialogs.hpp"

class QFileDialog;
class QWidget;

namespace varkoon {

class Settings;

// The view model's questions as Qt dialogs, modal over the active window:
// a QMessageBox for unsaved changes, QFileDialog to open and to save, which
// starts in the folder that dialogStartFolder picks from the settings.
class QtDialogs final : public Dialogs {
 public:
  explicit QtDialogs(const Settings& settings) : settings_(settings) {}

  DiscardChoice askToSaveChanges(const std::string& message, const std::string& informativeText) override;
  bool confirm(const std::string& message, const std::string& informativeText, const std::string& action) override;
  std::optional<std::filesystem::path> chooseFileToOpen(std::span<const FileFilter> filters) override;
  std::optional<std::filesystem::path> chooseSaveLocation(const std::string& proposedName,
                                                          SaveType type) override;
  std::optional<std::string> askForText(const std::string& title, const std::string& label,
                                        const std::string& initial) override;

 private:
  void startInTheDocumentsFolder(QFileDialog& dialog) const;

  const Settings& settings_;
};

}  // namespace varkoon
