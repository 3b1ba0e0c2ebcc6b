// Documents, export and the background save.
#include <algorithm>

#include "audio/WAVExporter.hpp"
#include "model/AtomicWrite.hpp"
#include "model/FileRead.hpp"
#include "model/ProjectStore.hpp"
#include "viewmodel/ProjectViewModel.hpp"

namespace varkoon {
namespace {

std::optional<std::string> writeDocument(const std::filesystem::path& to, const Project& project) {
  return atomicWrite(to, project_store::encode(project));
}

std::string withExtension(const std::string& name, std::string_view extension) {
  return name + "." + std::string(extension);
}

}  // namespace

bool ProjectViewModel::confirmDiscardIfNeeded() {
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

// The common steps of a new song and an opened one. The old song's pending
// save is dropped and the autosave file gets the new song at once, so a crash
// from here on restores what the user now sees.
void ProjectViewModel::replaceDocument(Project project, std::optional<std::filesystem::path> url) {
  cancelPendingSave();
  stop();
  setProject(std::move(project));
  assign(fileURL_, std::move(url), signals_.fileURL);
  clearSelection();
  clearHistory();
  assign(hasUnsavedChanges_, false, signals_.hasUnsavedChanges);
  audio_.update(project_);
  if (autosaveURL_) writeDocument(*autosaveURL_, project_);
}

void ProjectViewModel::newProject() {
  if (!confirmDiscardIfNeeded()) return;
  replaceDocument(Project(), std::nullopt);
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
  replaceDocument(std::move(decoded).value(), url);
  const auto lastChannel = static_cast<int64_t>(project_.channels.size()) - 1;
  setSelectedChannelIndex(std::min(selectedChannelIndex_, lastChannel));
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
  const auto name = withExtension(documentName(), project_store::fileExtension);
  if (const auto url = dialogs_->chooseSaveLocation(name, SaveType::project)) write(*url);
}

void ProjectViewModel::write(const std::filesystem::path& to) {
  if (const auto error = writeDocument(to, project_)) {
    setAlertMessage("Could not save: " + *error);
    return;
  }
  assign(fileURL_, std::optional(to), signals_.fileURL);
  assign(hasUnsavedChanges_, false, signals_.hasUnsavedChanges);
}

// The task writes the values taken now: a later save-as or new song does not
// redirect it, and a later edit replaces it.
void ProjectViewModel::cancelPendingSave() {
  if (autosaveTask_) autosaveTask_->cancel();
}

void ProjectViewModel::scheduleAutosave() {
  cancelPendingSave();
  auto save = [this, alive = aliveToken(), project = project_, autosave = autosaveURL_, file = fileURL_] {
    if (autosave) writeDocument(*autosave, project);
    if (!file) return;
    // Only a write that reached the file makes the document saved; a failed
    // one keeps the unsaved mark and stays silent.
    if (!writeDocument(*file, project) && alive.lock())
      assign(hasUnsavedChanges_, false, signals_.hasUnsavedChanges);
  };
  autosaveTask_ = mainLoop_->scheduleTask(autosaveDelay, std::move(save));
  signals_.autosaveTask.emit();
}

void ProjectViewModel::flushAutosave() {
  cancelPendingSave();
  if (autosaveURL_) writeDocument(*autosaveURL_, project_);
  if (fileURL_) writeDocument(*fileURL_, project_);
}

}  // namespace varkoon
