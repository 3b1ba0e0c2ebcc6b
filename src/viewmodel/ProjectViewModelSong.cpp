// The song's slots and cells, carried out by the SongEditor part.
#include <algorithm>

#include "viewmodel/ProjectViewModel.hpp"

namespace varkoon {

void ProjectViewModel::selectCell(Cell cell) {
  setSelectedChannelIndex(std::min(cell.channel, project_.channels.size() - 1));
  showSlot(cell.slot);
}

// Also after a change of the patterns' length, which moves a slot loop.
void ProjectViewModel::showSlot(size_t slot) {
  if (!song_.select(slot, project_)) transport_.slotChanged();
}

// Whoever moved the selected slot, the roll edits its cells from now on.
void ProjectViewModel::slotMoved() {
  editor_.songReplaced();
  transport_.slotChanged();
  if (!selection_.empty()) clearSelection();
  signals_.notes.emit();
}

// A command that copies a pattern adds its notes, and the song may not pass
// the note limit however the notes came.
void ProjectViewModel::applySongEdit(SongEdit edit) {
  if (!edit.refusal.empty()) return setAlertMessage(std::move(edit.refusal));
  if (!edit.song) return;
  const size_t before = project_.noteCount(), after = edit.song->noteCount();
  if (after > before && refuseBeyondNoteLimit(after - before)) return;
  pushUndo();
  setProject(std::move(*edit.song), edit.slot);
  didChange();
}

void ProjectViewModel::songCommand(SongCommand command) {
  applySongEdit(SongEditor::apply(command, project_, selectedCell()));
}

void ProjectViewModel::choosePattern(std::optional<int64_t> pattern) {
  applySongEdit(SongEditor::choosePattern(project_, selectedCell(), pattern));
}

void ProjectViewModel::renamePattern() {
  const Pattern* pattern = project_.cellPattern(selectedCell().slot, selectedCell().channel);
  if (!pattern) return;
  const auto name = dialogs_->askForText("Rename Pattern", "Name:", pattern->name);
  if (name) applySongEdit(SongEditor::renamePattern(project_, selectedCell(), *name));
}

void ProjectViewModel::placeCell(Cell from, size_t toSlot, bool copy) {
  if (from.slot >= project_.order.size() || from.channel >= project_.channels.size()) return;
  applySongEdit(SongEditor::placeCell(project_, from, toSlot, copy));
}

int64_t ProjectViewModel::slotPlayhead() const {
  const int64_t start = static_cast<int64_t>(song_.slot()) * project_.totalTicks();
  const int64_t tick = playhead() - start;
  return playhead() >= 0 && tick >= 0 && tick < project_.totalTicks() ? tick : -1;
}

// While following, the roll shows the slot being played.
// A take stays in the cell it started in: it is written into one pattern.
void ProjectViewModel::followIntoPlayedSlot() {
  const int64_t tick = transport_.playhead();
  if (tick < 0 || !transport_.followPlayhead() || transport_.loopSlot() || live_.recording()) return;
  showSlot(static_cast<size_t>(tick / std::max<int64_t>(project_.totalTicks(), 1)));
}

}  // namespace varkoon
