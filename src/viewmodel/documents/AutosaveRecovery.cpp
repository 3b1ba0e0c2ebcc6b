#include "viewmodel/documents/AutosaveRecovery.hpp"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "files/FileRead.hpp"
#include "document/ProjectStore.hpp"
#include "model/Result.hpp"

namespace varkoon {
namespace {

namespace fs = std::filesystem;

// Only "nothing at all is there" counts as missing; a dangling link or a path
// that cannot be examined may still hide a song.
bool isMissing(const fs::path& url) {
  std::error_code error;
  const auto status = fs::symlink_status(url, error);
  return status.type() == fs::file_type::not_found;
}

std::optional<Project> readSong(const fs::path& url) {
  const auto bytes = readWholeFile(url);
  if (!bytes) return std::nullopt;
  auto decoded = project_store::decode(bytes.value());
  if (!decoded) return std::nullopt;
  return std::move(decoded).value();
}

// Moves `url` to the first kept name not taken; the name it got, or the
// system's reason. rename() never copies; RENAME_NOREPLACE keeps a copy that
// appeared meanwhile.
Result<fs::path> keepAside(const fs::path& url) {
  for (int copy = 1; copy <= AutosaveRecovery::keptCopiesLimit; ++copy) {
    const auto kept = unreadableAutosaveURL(url, copy);
    if (!isMissing(kept)) continue;
    if (::renameat2(AT_FDCWD, url.c_str(), AT_FDCWD, kept.c_str(), RENAME_NOREPLACE) == 0) return kept;
    if (errno == EEXIST) continue;
    // Filesystems without the flag: the check above has to do.
    if (errno == EINVAL && std::rename(url.c_str(), kept.c_str()) == 0) return kept;
    return Result<fs::path>::failure(std::strerror(errno));
  }
  return Result<fs::path>::failure("too many kept copies already");
}

// The restored song's document, when the link names one that still reads.
void relink(AutosaveRecovery& recovery, const fs::path& url) {
  const auto linked = readWholeFile(autosaveLinkURL(url));
  if (!linked || linked.value().empty()) return;
  const fs::path document(linked.value());
  const auto song = readSong(document);
  if (!song) return;
  recovery.document = document;
  recovery.unsaved = *song != *recovery.project;
}

}  // namespace

fs::path unreadableAutosaveURL(const fs::path& url, int copy) {
  std::string name = url.stem().string() + ".unreadable";
  if (copy > 1) name.append("-").append(std::to_string(copy));
  return url.parent_path() / name.append(url.extension().string());
}

fs::path autosaveLinkURL(const fs::path& url) { return url.parent_path() / (url.stem().string() + ".document"); }

AutosaveRecovery recoverAutosave(const fs::path& url) {
  if (isMissing(url)) return {};
  AutosaveRecovery recovery;
  recovery.project = readSong(url);
  if (recovery.project) {
    relink(recovery, url);
    if (!recovery.document) recovery.unsaved = recovery.project->hasNotes();
    return recovery;
  }
  const auto kept = keepAside(url);
  if (kept) {
    recovery.alertMessage =
        "The autosaved song could not be read. It was kept as " + kept.value().filename().string() + ".";
    return recovery;
  }
  recovery.alertMessage = "The autosaved song could not be read or moved aside (" + kept.error() +
                          "). It was left as it is, and nothing is autosaved until the next start.";
  recovery.mayWrite = false;
  return recovery;
}

}  // namespace varkoon
