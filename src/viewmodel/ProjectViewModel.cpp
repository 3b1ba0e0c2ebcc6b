#include "viewmodel/ProjectViewModel.hpp"

#include "model/FileRead.hpp"
#include "model/ProjectStore.hpp"

namespace varkoon {
namespace {

Project initialProject(std::optional<Project> given, const std::optional<std::filesystem::path>& autosave) {
  if (given) return std::move(*given);
  if (!autosave) return Project();
  const auto bytes = readWholeFile(*autosave);
  if (!bytes) return Project();
  auto decoded = project_store::decode(bytes.value());
  return decoded ? std::move(decoded).value() : Project();
}

}  // namespace

ProjectViewModel::ProjectViewModel(std::optional<Project> project,
                                   std::optional<std::filesystem::path> autosaveURL, Ports ports)
    : mainLoop_(std::move(ports.mainLoop)),
      dialogs_(std::move(ports.dialogs)),
      settings_(std::move(ports.settings)),
      audio_(std::move(ports.audioDevice)),
      autosaveURL_(std::move(autosaveURL)),
      project_(initialProject(std::move(project), autosaveURL_)),
      transport_(audio_, *mainLoop_, settings_.get(), project_,
                 {signals_.isPlaying, signals_.playhead, signals_.playheadTimer, signals_.previewNotes,
                  signals_.followPlayhead}) {
  audio_.prepare(project_);
}

ProjectViewModel::~ProjectViewModel() = default;

void ProjectViewModel::setProject(Project project) {
  project_ = std::move(project);
  signals_.project.emit();
}

void ProjectViewModel::clearSelection() {
  selection_.clear();
  signals_.selection.emit();
}

void ProjectViewModel::clearHistory() {
  undoStack_.clear();
  signals_.undoStack.emit();
  redoStack_.clear();
  signals_.redoStack.emit();
}

std::string ProjectViewModel::documentName() const {
  if (!fileURL_) return "Untitled";
  return fileURL_->stem().string();
}

void ProjectViewModel::setSelectedChannelIndex(int64_t index) {
  if (index == selectedChannelIndex_) return;
  selectedChannelIndex_ = index;
  signals_.selectedChannelIndex.emit();
  clearSelection();
}

void ProjectViewModel::setSelection(Selection selection) {
  assign(selection_, std::move(selection), signals_.selection);
}

void ProjectViewModel::setAlertMessage(std::optional<std::string> message) {
  assign(alertMessage_, std::move(message), signals_.alertMessage);
}

void ProjectViewModel::setIsEditingText(bool editing) {
  assign(isEditingText_, editing, signals_.isEditingText);
}

void ProjectViewModel::pushUndo() {
  undoStack_.push_back(project_);
  if (undoStack_.size() > undoLimit) undoStack_.pop_front();
  signals_.undoStack.emit();
  redoStack_.clear();
  signals_.redoStack.emit();
}

void ProjectViewModel::undo() {
  if (undoStack_.empty()) {
    signals_.undoStack.emit();
    return;
  }
  Project previous = std::move(undoStack_.back());
  undoStack_.pop_back();
  signals_.undoStack.emit();
  redoStack_.push_back(project_);
  signals_.redoStack.emit();
  setProject(std::move(previous));
  pruneSelection();
  didChange();
}

void ProjectViewModel::redo() {
  if (redoStack_.empty()) {
    signals_.redoStack.emit();
    return;
  }
  Project next = std::move(redoStack_.back());
  redoStack_.pop_back();
  signals_.redoStack.emit();
  undoStack_.push_back(project_);
  signals_.undoStack.emit();
  setProject(std::move(next));
  pruneSelection();
  didChange();
}

void ProjectViewModel::didChange() {
  assign(hasUnsavedChanges_, true, signals_.hasUnsavedChanges);
  audio_.update(project_);
  scheduleAutosave();
}

void ProjectViewModel::pruneSelection() {
  Selection present;
  for (const auto& n : selectedChannel().notes)
    if (selection_.contains(n.id)) present.insert(n.id);
  selection_ = std::move(present);
  signals_.selection.emit();
}

}  // namespace varkoon
