#include "viewmodel/ProjectViewModel.hpp"

#include <algorithm>

#include "files/LeftoverTemporaries.hpp"
#include "viewmodel/documents/AutosaveRecovery.hpp"

namespace varkoon {

ProjectViewModel::ProjectViewModel(std::optional<Project> project,
                                   std::optional<std::filesystem::path> autosaveURL, Ports ports)
    : mainLoop_(std::move(ports.mainLoop)),
      dialogs_(std::move(ports.dialogs)),
      settings_(ports.settings),
      clipboard_(std::move(ports.clipboard)),
      audio_(std::move(ports.audioDevice)),
      autosave_(*mainLoop_, std::move(autosaveURL), signals_.autosaveTask,
                {.documentSaved = [this] { assign(hasUnsavedChanges_, false, signals_.hasUnsavedChanges); },
                 .alert = [this](std::string message) { setAlertMessage(std::move(message)); }}),
      transport_(audio_, *mainLoop_, settings_, project_, song_.slot(),
                 {signals_.isPlaying, signals_.playhead, signals_.playheadTimer, signals_.previewNotes,
                  signals_.followPlayhead, signals_.loopSelectedSlot, signals_.audioFailure}),
      liveSide_(makeLiveSide()),
      live_(*liveSide_, audio_, transport_, *mainLoop_, settings_,
            {signals_.project, signals_.selectedChannelIndex, song_.changed().selectedSlot, instruments_.changed()}),
      midi_(std::move(ports.midiInput), audio_, transport_, *mainLoop_, settings_, [this] { live_.midiArrived(); }) {
  if (project) {
    project_ = std::move(*project);
    autosave_.link(std::nullopt);
  } else if (autosave_.url()) {
    restoreAutosave();
  }
  slotConnection_ = song_.changed().selectedSlot.connect([this] { slotMoved(); });
  followConnection_ = signals_.playhead.connect([this] { followIntoPlayedSlot(); });
}

void ProjectViewModel::startAudio() {
  transport_.prepare();
  live_.targetsChanged();
}

// Runs before any write can reach the autosave file.
void ProjectViewModel::restoreAutosave() {
  // Writes that a crash or a kill interrupted on a filesystem without
  // unnamed temporary files.
  removeLeftoverTemporaries(autosave_.url()->parent_path());
  auto recovered = recoverAutosave(*autosave_.url());
  if (recovered.project) replaceSong(std::move(*recovered.project));
  alertMessage_ = std::move(recovered.alertMessage);
  if (!recovered.mayWrite) autosave_.disable();
  fileURL_ = std::move(recovered.document);
  if (!fileURL_) autosave_.link(std::nullopt);
  hasUnsavedChanges_ = recovered.unsaved;
  // The document's file lacks the restored work: bring it up to date.
  if (fileURL_ && hasUnsavedChanges_) autosave_.schedule(project_, fileURL_);
}

ProjectViewModel::~ProjectViewModel() = default;

// Every replacement of the song whole comes here: an undo or redo, a song
// command, a new pattern length, and through replaceSong a new, opened,
// imported or recovered song. The selection keeps the notes still in the
// edited cell; none when the slot moved.
void ProjectViewModel::setProject(Project project, size_t slot) {
  project_ = std::move(project);
  editor_.songReplaced();
  showSlot(slot);
  signals_.project.emit();
  signals_.notes.emit();
  pruneSelection();
}

// Another song altogether: its first slot, with nothing selected, no
// history, and the selected channel kept where the song has it.
void ProjectViewModel::replaceSong(Project project) {
  setProject(std::move(project), 0);
  clearSelection();  // the same notes of a song opened again are other notes
  setSelectedChannelIndex(std::min(selectedChannelIndex_, project_.channels.size() - 1));
  clearHistory();
  audio_.update(project_);
}

void ProjectViewModel::clearSelection() {
  selection_.clear();
  signals_.selection.emit();
}

void ProjectViewModel::clearHistory() {
  history_.clear();
  signals_.undoStack.emit();
  signals_.redoStack.emit();
}

std::string ProjectViewModel::documentName() const {
  if (!fileURL_) return "Untitled";
  return fileURL_->stem().string();
}

void ProjectViewModel::setSelectedChannelIndex(size_t index) {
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

UndoHistory::Focus ProjectViewModel::focus() const { return {.slot = song_.slot(), .selection = selection_}; }

void ProjectViewModel::pushUndo() {
  history_.push(project_, focus());
  signals_.undoStack.emit();
  signals_.redoStack.emit();
}

void ProjectViewModel::undo() {
  auto previous = history_.undo(project_, focus());
  signals_.undoStack.emit();
  if (!previous) return;
  signals_.redoStack.emit();
  restore(std::move(*previous));
}

void ProjectViewModel::redo() {
  auto next = history_.redo(project_, focus());
  signals_.redoStack.emit();
  if (!next) return;
  signals_.undoStack.emit();
  restore(std::move(*next));
}

// The common steps of undo and redo once the history has moved: the song
// comes back with the slot and the notes the user had selected then.
void ProjectViewModel::restore(UndoHistory::Step step) {
  setProject(std::move(step.song), step.focus.slot);
  selection_ = std::move(step.focus.selection);
  pruneSelection();
  didChange();
}

void ProjectViewModel::didChange() {
  assign(hasUnsavedChanges_, true, signals_.hasUnsavedChanges);
  transport_.songChanged();
  autosave_.schedule(project_, fileURL_);
}

void ProjectViewModel::pruneSelection() {
  Selection present;
  for (const auto& n : editedNotes())
    if (selection_.contains(n.id)) present.insert(n.id);
  selection_ = std::move(present);
  signals_.selection.emit();
}

}  // namespace varkoon
