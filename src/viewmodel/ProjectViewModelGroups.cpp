// Editing several notes at once: the clipboard, duplicating and the arrow keys.
#include <algorithm>
#include <string>

#include "viewmodel/ProjectViewModel.hpp"

namespace varkoon {

std::vector<Note> ProjectViewModel::selectedNotes() const {
  std::vector<Note> notes;
  for (const Note& note : editedNotes())
    if (selection_.contains(note.id)) notes.push_back(note);
  return notes;
}

void ProjectViewModel::copy() { copySelection(); }

// Deletes only what it could copy.
void ProjectViewModel::cut() {
  if (copySelection()) deleteSelection();
}

bool ProjectViewModel::copySelection() {
  const auto notes = selectedNotes();
  return !notes.empty() && clipboard_.put(notes_document::clipOf(notes, selectedChannel().kind, project_.grid));
}

void ProjectViewModel::paste(std::optional<int64_t> at) {
  const auto clip = clipboard_.take();
  if (!clip) return;
  const NoteBounds bounds = editor_.bounds(selectedChannelIndex_);
  const int64_t start = at ? std::max<int64_t>(*at, 0) / bounds.gridStep * bounds.gridStep : clip->origin;
  insertNotes(placed(clip->notes, start, bounds));
}

void ProjectViewModel::duplicate() {
  insertNotes(duplicated(selectedNotes(), editor_.bounds(selectedChannelIndex_)));
}

void ProjectViewModel::nudgeSelection(Nudge nudge) {
  const NoteBounds bounds = editor_.bounds(selectedChannelIndex_);
  const auto offset = nudgeOffset(nudge, selectedChannel().kind, bounds.gridStep);
  const auto notes = selectedNotes();
  if (!offset || notes.empty()) return;
  const auto changes = movedWithin(notes, *offset, bounds);
  if (!changes) return;
  updateNotes(*changes, recordStep_);
}

void ProjectViewModel::updateNotes(std::span<const Note> notes, const NoteEditor::BeforeChange& before) {
  notesEdited(editor_.update(selectedChannelIndex_, notes, before));
}

bool ProjectViewModel::refuseBeyondNoteLimit(size_t adding) {
  if (Project::holdsNoteCount(project_.noteCount() + adding)) return false;
  setAlertMessage("The song is full: a song holds at most " + std::to_string(Project::noteLimit) +
                  " notes, so no notes were added.");
  return true;
}

// New notes at the channel's end, as the new selection; nothing for none.
void ProjectViewModel::insertNotes(std::vector<Note> notes) {
  if (notes.empty() || refuseBeyondNoteLimit(notes.size())) return;
  // Sorted first, the set is built in one pass instead of a search per note.
  std::vector<Uuid> ids;
  ids.reserve(notes.size());
  for (const Note& note : notes) ids.push_back(note.id);
  std::ranges::sort(ids);
  Selection added(ids.begin(), ids.end());
  if (!notesEdited(editor_.insert(selectedChannelIndex_, notes, recordStep_))) return;
  setSelection(std::move(added));
}

}  // namespace varkoon
