#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace varkoon {

// The questions of File ▸ Import Game Boy Song (.uge)….
class UgeImportDialogs {
 public:
  virtual ~UgeImportDialogs() = default;

  virtual std::optional<std::filesystem::path> chooseUgeFile() = 0;
  // What the new song could not keep of the file, once it is in.
  virtual void showReport(const std::string& report) = 0;
};

}  // namespace varkoon
