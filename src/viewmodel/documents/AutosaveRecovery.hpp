#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "model/Project.hpp"

namespace varkoon {

// What the start makes of the autosave file. A file that is there but cannot
// be read or decoded may be a song this build cannot read (a newer version, a
// hand edit, a disk error): it is moved aside before anything writes over it,
// under a name no earlier kept file has, and when that fails the file is left
// alone for the whole run.
struct AutosaveRecovery {
  static constexpr int keptCopiesLimit = 100;

  std::optional<Project> project;           // none: start with the default song
  std::optional<std::string> alertMessage;  // told once, at start
  bool mayWrite = true;                     // false: no background save touches the file
  // The document the restored song belongs to, when that file still reads;
  // `unsaved` when the restored song holds work that file lacks.
  std::optional<std::filesystem::path> document;
  bool unsaved = false;
};

// Reads the autosave file at `url`. A missing file is not an error.
AutosaveRecovery recoverAutosave(const std::filesystem::path& url);

// Where an unreadable autosave file is kept: Autosave.unreadable.varkoon beside
// it for the first copy (`copy` 1), Autosave.unreadable-2.varkoon for the second…
std::filesystem::path unreadableAutosaveURL(const std::filesystem::path& url, int copy = 1);

// The small file beside the autosave file that names the document its song
// belongs to; absent for an untitled song.
std::filesystem::path autosaveLinkURL(const std::filesystem::path& url);

}  // namespace varkoon
