// Documents, export and the background save.
#include <algorithm>

#include "files/AtomicWrite.hpp"
#include "files/FileRead.hpp"
#include "files/LeftoverTemporaries.hpp"
#include "document/ProjectStore.hpp"
#include "files/SameFile.hpp"
#include "viewmodel/ProjectViewModel.hpp"

namespace varkoon {
namespace {

std::optional<std::string> writeDocument(const std::filesystem::path& to, const Project& project) {
  return atomicWrite(to, project_store::encode(project));
}

}  // namespace

// A document with a file has its background save promised already: that save
// is written now instead of asked about, and only a failed write asks.
bool ProjectViewModel::confirmDiscardIfNeeded() {
  if (hasUnsavedChanges_ && fileURL_) write(*fileURL_);
  if (!hasUnsavedChanges_) return true;
  if (!fileURL_ && !project_.hasNotes()) return true;
  const auto choice = dialogs_->askToSaveChanges("Save changes to " + documentName() + "?",
                                                 "Your changes will be lost if you don't save them.");
  switch (choice) {
    case DiscardChoice::save:
      save();
      return !hasUnsavedChanges_;
    case DiscardChoice::discard:
      return true;
    case DiscardChoice::cancel:
      return false;
  }
  return false;
}

// The common steps of a new, an opened and an imported song. The old song's
// pending save is dropped and the autosave file gets the new song at once, so
// a crash from here on restores what the user now sees.
void ProjectViewModel::replaceDocument(Project project, std::optional<std::filesystem::path> url, bool unsaved) {
  autosave_.cancel();
  stop();
  replaceSong(std::move(project));
  assign(fileURL_, std::move(url), signals_.fileURL);
  assign(hasUnsavedChanges_, unsaved, signals_.hasUnsavedChanges);
  // Unlinked while the autosave file changes songs, so that a crash between
  // the two writes never pairs one song with another's document.
  autosave_.link(std::nullopt);
  autosave_.writeNow(project_);
  autosave_.link(fileURL_);
}

void ProjectViewModel::newProject() {
  if (!confirmDiscardIfNeeded()) return;
  replaceDocument(Project(), std::nullopt, false);
}

// An imported song may begin with empty slots or an empty first channel.
void ProjectViewModel::newProjectFrom(Project project) {
  if (!confirmDiscardIfNeeded()) return;
  replaceDocument(std::move(project), std::nullopt, true);
  if (const auto cell = SongEditor::firstCellWithNotes(project_, selectedChannelIndex_))
    selectCell(*cell);
}

void ProjectViewModel::open() {
  if (!confirmDiscardIfNeeded()) return;
  if (const auto url = dialogs_->chooseFileToOpen(dialogs::openFilters)) open(*url);
}

void ProjectViewModel::open(const std::filesystem::path& url) {
  const auto bytes = readWholeFile(url);
  auto decoded = bytes ? project_store::decode(bytes.value()) : Result<Project>::failure(bytes.error());
  if (!decoded) {
    setAlertMessage("Could not open that project: " + decoded.error());
    return;
  }
  replaceDocument(std::move(decoded).value(), url, false);
  // What a kill during an earlier save left where unnamed temporary files
  // are not available (vfat, NFS, many FUSE mounts).
  removeLeftoverTemporariesOf(url);
}

void ProjectViewModel::openAfterAsking(const std::filesystem::path& url) {
  if (confirmDiscardIfNeeded()) open(url);
}

void ProjectViewModel::save() {
  if (fileURL_) {
    write(*fileURL_);
  } else {
    saveAs();
  }
}

void ProjectViewModel::saveAs() {
  const auto name = proposedFileName(project_store::fileExtension);
  if (const auto url = dialogs_->chooseSaveLocation(name, SaveType::project)) write(*url);
}

void ProjectViewModel::write(const std::filesystem::path& to) {
  autosave_.waitForWrites();  // an older background save must not land over this one
  if (const auto error = writeDocument(to, project_)) {
    setAlertMessage("Could not save: " + *error);
    return;
  }
  removeLeftoverTemporariesOf(to);
  if (fileURL_ != to) autosave_.link(to);
  assign(fileURL_, std::optional(to), signals_.fileURL);
  assign(hasUnsavedChanges_, false, signals_.hasUnsavedChanges);
}

std::string ProjectViewModel::proposedFileName(std::string_view extension) const {
  return documentName() + "." + std::string(extension);
}

bool ProjectViewModel::refuseEmptyExport() {
  if (project_.hasNotes()) return false;
  setAlertMessage("Add a few notes before exporting.");
  return true;
}

bool ProjectViewModel::refuseExportOverDocument(std::span<const std::filesystem::path> outputs) {
  const auto refusal = fileURL_ ? refuseWritingOverDocument(outputs, *fileURL_) : std::nullopt;
  if (refusal) setAlertMessage(*refusal);
  return refusal.has_value();
}

void ProjectViewModel::flushAutosave() { autosave_.flush(project_, fileURL_, hasUnsavedChanges_); }

}  // namespace varkoon
