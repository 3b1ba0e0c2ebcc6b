#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "model/Project.hpp"

namespace varkoon {

// What the start makes of the autosave file. A file that is there but cannot
// be read or decoded may be a song this build cannot read (a newer version, a
// hand edit, a disk error): it is moved aside before anything writes over it,
// and when that fails the file is left alone for the whole run.
struct AutosaveRecovery {
  static constexpr const char* keptMessage =
      "The autosaved song could not be read. It was kept as Autosave.unreadable.varkoon.";

  std::optional<Project> project;           // none: start with the default song
  std::optional<std::string> alertMessage;  // told once, at start
  bool mayWrite = true;                     // false: no background save touches the file
};

// Reads the autosave file at `url`. A missing file is not an error.
AutosaveRecovery recoverAutosave(const std::filesystem::path& url);

// Where an unreadable autosave file is kept: Autosave.unreadable.varkoon beside it.
std::filesystem::path unreadableAutosaveURL(const std::filesystem::path& url);

}  // namespace varkoon
