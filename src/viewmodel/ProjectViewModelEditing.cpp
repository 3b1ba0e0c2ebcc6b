// Note editing, selection, and channel and song settings.
#include <algorithm>
#include <string>

#include "model/PitchRange.hpp"
#include "viewmodel/ProjectViewModel.hpp"

namespace varkoon {

void ProjectViewModel::addNote(int64_t pitch, int64_t start) {
  const int64_t step = grid_division::rawValue(project_.grid);
  // Integer division rounds the start down to the grid, and anything negative becomes 0 first.
  // With a step of 12, a start of 30 gives 30 / 12 * 12 = 24.
  const int64_t snapped = std::max<int64_t>(start, 0) / step * step;
  const Note added{.id = Uuid::random(), .pitch = pitch, .start = snapped, .length = step, .velocity = Note::velocityMax,
                   .instrument = instruments_.current()};
  // The limit is checked first, so a refused note never reaches the editor. The selection moves
  // only once the editor reports a real change.
  if (refuseBeyondNoteLimit(1) || !notesEdited(editor_.add(selectedChannelIndex_, added, recordStep_))) return;
  setSelection({added.id});
}

EditTransaction ProjectViewModel::beginEdit() { return EditTransaction(*this, history_.revision(), false); }

// addNote records a step exactly when it adds the note.
std::optional<EditTransaction> ProjectViewModel::beginAddNote(int64_t pitch, int64_t start) {
  // addNote returns nothing, so an unchanged history revision is how a refused or empty add shows
  // itself here.
  const uint64_t before = history_.revision();
  addNote(pitch, start);
  if (history_.revision() == before) return std::nullopt;
  return EditTransaction(*this, history_.revision(), true);
}

// Takes the note as given, id included, without the grid snapping that addNote does. Returns
// nothing when the limit refuses it or the editor changes nothing.
std::optional<EditTransaction> ProjectViewModel::beginPlaceNote(const Note& note) {
  if (refuseBeyondNoteLimit(1) || !notesEdited(editor_.add(selectedChannelIndex_, note, recordStep_)))
    return std::nullopt;
  setSelection({note.id});
  return EditTransaction(*this, history_.revision(), true);
}

// Hands out a copy, so a caller can alter it freely; the song changes only when the copy goes back
// through the editor.
std::optional<Note> ProjectViewModel::note(const Uuid& id) const {
  const auto& notes = editedNotes();
  const auto found = std::find_if(notes.begin(), notes.end(), [&](const Note& n) { return n.id == id; });
  if (found == notes.end()) return std::nullopt;
  return *found;
}

void ProjectViewModel::updateNote(const Uuid& id, std::optional<int64_t> pitch, std::optional<int64_t> start,
                                  std::optional<int64_t> length, const NoteEditor::BeforeChange& before) {
  auto wanted = note(id);
  if (!wanted) return;
  // The slide target is an absolute pitch, so it shifts by the same interval. This must run before
  // the pitch is overwritten: a note at 60 sliding to 64 and moved to 62 then slides to 66.
  if (wanted->slide && pitch) *wanted->slide += *pitch - wanted->pitch;  // the target moves with the note
  wanted->pitch = pitch.value_or(wanted->pitch);
  wanted->start = start.value_or(wanted->start);
  wanted->length = length.value_or(wanted->length);
  // The single note goes as a span of one through the same path as a group edit.
  updateNotes({&*wanted, 1}, before);
}

// Shared last step of the note edits: an empty change notifies nobody and returns false, which
// callers use to leave the selection alone.
bool ProjectViewModel::notesEdited(const NoteChange& change) {
  if (change.isEmpty()) return false;
  signals_.notes.emit();
  didChange();
  return true;
}

// Leaves selection_ as it is, so a caller that removes selected notes has to update the selection
// itself.
void ProjectViewModel::removeNotes(const Selection& ids) {
  notesEdited(editor_.remove(selectedChannelIndex_, ids, recordStep_));
}

void ProjectViewModel::deleteNote(const Uuid& id) {
  removeNotes({id});
  // erase returns how many ids it removed, so observers hear of it only if the note was selected.
  if (selection_.erase(id)) signals_.selection.emit();
}

void ProjectViewModel::deleteSelection() {
  if (selection_.empty()) return;
  // The removal reads selection_ itself, so clearing has to come after it.
  removeNotes(selection_);
  clearSelection();
}

void ProjectViewModel::selectAll() {
  Selection all;
  for (const auto& n : editedNotes()) all.insert(n.id);
  setSelection(std::move(all));
}

void ProjectViewModel::setVolume(int64_t volume, size_t channel) {
  // Clamped before the comparison, so pushing past a limit already reached is no edit.
  const int64_t clamped = std::clamp<int64_t>(volume, 0, Channel::volumeMax);
  if (clamped == project_.channels[channel].volume) return;
  editProject([&](Project& p) { p.channels[channel].volume = clamped; });
}

void ProjectViewModel::toggleMute(size_t channel) {
  editProject([&](Project& p) { p.channels[channel].muted = !p.channels[channel].muted; });
}

void ProjectViewModel::setDuty(Duty duty, size_t channel) {
  if (duty == project_.channels[channel].duty) return;
  editProject([&](Project& p) { p.channels[channel].duty = duty; });
}

void ProjectViewModel::setWavePreset(WavePreset preset, size_t channel) {
  if (preset == project_.channels[channel].wave) return;
  editProject([&](Project& p) { p.channels[channel].wave = preset; });
}

void ProjectViewModel::setTempo(int64_t tempo) {
  const int64_t clamped = std::clamp(tempo, Project::tempoMin, Project::tempoMax);
  if (clamped == project_.tempo) return;
  editProject([&](Project& p) { p.tempo = clamped; });
}

void ProjectViewModel::setBars(int64_t bars) {
  if (!Project::isBarOption(bars) || bars == project_.bars) return;
  // Checked before the question about notes, so the user is not asked to confirm a change that
  // would be refused anyway.
  if (project_.order.size() > Project::slotLimit(bars))
    return setAlertMessage("A song of " + std::to_string(project_.order.size()) + " slots cannot have " +
                           std::to_string(bars) + "-bar patterns: a song has at most " +
                           std::to_string(Project::maxSongBars) + " bars.");
  if (!confirmNotesPastBars(bars)) return;
  // The shorter or longer song is built in a copy, so project_ still holds the old one when
  // pushUndo runs.
  Project resized = project_;
  resized.bars = bars;
  resized.clampNotes();
  pushUndo();
  setProject(std::move(resized), song_.slot());
  didChange();
}

// Fewer bars drop the notes that start past the new end, in every pattern;
// that is said first.
bool ProjectViewModel::confirmNotesPastBars(int64_t bars) {
  // The first tick past the new end. If a bar had 96 ticks, 2 bars would end at 192: a note
  // starting at 191 is not counted, one at 192 is.
  const int64_t end = bars * Project::ticksPerBar;
  size_t going = 0;
  for (const Channel& channel : project_.channels)
    for (const auto& pattern : channel.patterns)
      going += static_cast<size_t>(std::ranges::count_if(pattern->notes, [end](const Note& n) { return n.start >= end; }));
  if (going == 0) return true;
  const std::string count = going == 1 ? "1 note" : std::to_string(going) + " notes";
  return dialogs_->confirm("Remove " + count + " after bar " + std::to_string(bars) + "?",
                           "Notes that start after the new end are removed. Undo brings them back.", "Remove");
}

void ProjectViewModel::setGrid(GridDivision grid) {
  if (grid == project_.grid) return;
  editProject([&](Project& p) { p.grid = grid; });
}

void ProjectViewModel::toggleLoop() {
  editProject([](Project& p) { p.loop = !p.loop; });
}

}  // namespace varkoon
