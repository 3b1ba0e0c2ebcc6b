#pragma once
#include "viewmodel/ports/UgeImportDialogs.hpp"

namespace varkoon {

// The Game Boy import's questions in Qt: an open panel for .uge files and a
// message box with what the song could not keep. Main thread only.
class QtUgeImportDialogs final : public UgeImportDialogs {
 public:
  std::optional<std::filesystem::path> chooseUgeFile() override;
  void showReport(const std::string& report) override;
};

}  // namespace varkoon
