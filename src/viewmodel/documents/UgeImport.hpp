#pragma once
#include <filesystem>
#include <memory>

#include "viewmodel/ports/UgeImportDialogs.hpp"

namespace varkoon {

class ProjectViewModel;

// File ▸ Import Game Boy Song (.uge)…: a file, then a new untitled song
// played out of it, the current one kept or saved as for New, then what the
// song could not keep. A file that cannot be read gets the view model's
// alert and changes nothing. Main thread only.
class UgeImport {
 public:
  UgeImport(ProjectViewModel& vm, std::unique_ptr<UgeImportDialogs> dialogs);

  void importUge();
  void importUge(const std::filesystem::path& file);

 private:
  ProjectViewModel& vm_;
  std::unique_ptr<UgeImportDialogs> dialogs_;
};

}  // namespace varkoon
