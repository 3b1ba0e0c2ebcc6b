#include "viewmodel/AutosaveRecovery.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "model/FileRead.hpp"
#include "model/ProjectStore.hpp"

namespace varkoon {
namespace {

// Only "nothing at all is there" counts as missing; a dangling link or a path
// that cannot be examined may still hide a song.
bool isMissing(const std::filesystem::path& url) {
  std::error_code error;
  const auto status = std::filesystem::symlink_status(url, error);
  return status.type() == std::filesystem::file_type::not_found;
}

std::optional<Project> readSong(const std::filesystem::path& url) {
  const auto bytes = readWholeFile(url);
  if (!bytes) return std::nullopt;
  auto decoded = project_store::decode(bytes.value());
  if (!decoded) return std::nullopt;
  return std::move(decoded).value();
}

}  // namespace

std::filesystem::path unreadableAutosaveURL(const std::filesystem::path& url) {
  return url.parent_path() / (url.stem().string() + ".unreadable" + url.extension().string());
}

AutosaveRecovery recoverAutosave(const std::filesystem::path& url) {
  if (isMissing(url)) return {};
  AutosaveRecovery recovery;
  recovery.project = readSong(url);
  if (recovery.project) return recovery;
  // rename() replaces an older kept file in one step and never copies.
  if (std::rename(url.c_str(), unreadableAutosaveURL(url).c_str()) == 0) {
    recovery.alertMessage = AutosaveRecovery::keptMessage;
    return recovery;
  }
  const std::string reason = std::strerror(errno);
  recovery.alertMessage = "The autosaved song could not be read or moved aside (" + reason +
                          "). It was left as it is, and nothing is autosaved until the next start.";
  recovery.mayWrite = false;
  return recovery;
}

}  // namespace varkoon
