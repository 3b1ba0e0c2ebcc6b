#pragma once
#include "viewmodel/Dialogs.hpp"

class QWidget;

namespace varkoon {

// The view model's questions as Qt dialogs, modal over the active window:
// a QMessageBox for unsaved changes, QFileDialog to open and to save.
class QtDialogs final : public Dialogs {
 public:
  DiscardChoice askToSaveChanges(const std::string& message, const std::string& informativeText) override;
  std::optional<std::filesystem::path> chooseFileToOpen(std::span<const FileFilter> filters) override;
  std::optional<std::filesystem::path> chooseSaveLocation(const std::string& proposedName,
                                                          SaveType type) override;
};

}  // namespace varkoon
