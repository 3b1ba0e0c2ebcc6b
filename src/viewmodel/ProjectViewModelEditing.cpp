// Note editing, selection, and channel and song settings.
#include <algorithm>
#include <string>

#include "viewmodel/ProjectViewModel.hpp"

namespace varkoon {

void ProjectViewModel::addNote(int64_t pitch, int64_t start) {
  const int64_t step = grid_division::rawValue(project_.grid);
  const int64_t snapped = std::max<int64_t>(start, 0) / step * step;
  const int64_t total = project_.totalTicks();
  if (snapped >= total) return;
  const Note added{.id = Uuid::random(),
                   .pitch = pitch,
                   .start = snapped,
                   .length = std::min(step, total - snapped),
                   .velocity = 15};
  editProject([&](Project& p) { p.channels[selectedChannelIndex_].notes.push_back(added); });
  setSelection({added.id});
}

EditTransaction ProjectViewModel::beginEdit() {
  pushUndo();
  return EditTransaction(*this, history_.revision());
}

// addNote records a step exactly when it adds the note.
std::optional<EditTransaction> ProjectViewModel::beginAddNote(int64_t pitch, int64_t start) {
  const uint64_t before = history_.revision();
  addNote(pitch, start);
  if (history_.revision() == before) return std::nullopt;
  return EditTransaction(*this, history_.revision());
}

std::optional<Note> ProjectViewModel::note(const Uuid& id) const {
  const auto& notes = selectedChannel().notes;
  const auto found = std::find_if(notes.begin(), notes.end(), [&](const Note& n) { return n.id == id; });
  if (found == notes.end()) return std::nullopt;
  return *found;
}

void ProjectViewModel::updateNote(const Uuid& id, std::optional<int64_t> pitch,
                                  std::optional<int64_t> start, std::optional<int64_t> length) {
  auto& notes = project_.channels[selectedChannelIndex_].notes;
  const auto found = std::find_if(notes.begin(), notes.end(), [&](const Note& n) { return n.id == id; });
  if (found != notes.end()) {
    found->pitch = pitch.value_or(found->pitch);
    found->start = start.value_or(found->start);
    found->length = length.value_or(found->length);
  }
  signals_.project.emit();
  didChange();
}

void ProjectViewModel::deleteNote(const Uuid& id) {
  editProject([&](Project& p) {
    std::erase_if(p.channels[selectedChannelIndex_].notes, [&](const Note& n) { return n.id == id; });
  });
  selection_.erase(id);
  signals_.selection.emit();
}

void ProjectViewModel::deleteSelection() {
  if (selection_.empty()) return;
  const Selection doomed = selection_;
  editProject([&](Project& p) {
    std::erase_if(p.channels[selectedChannelIndex_].notes,
                  [&](const Note& n) { return doomed.contains(n.id); });
  });
  clearSelection();
}

void ProjectViewModel::selectAll() {
  Selection all;
  for (const auto& n : selectedChannel().notes) all.insert(n.id);
  setSelection(std::move(all));
}

void ProjectViewModel::setVolume(int64_t volume, int64_t channel) {
  const int64_t clamped = std::clamp<int64_t>(volume, 0, 15);
  if (clamped == project_.channels[channel].volume) return;
  editProject([&](Project& p) { p.channels[channel].volume = clamped; });
}

void ProjectViewModel::toggleMute(int64_t channel) {
  editProject([&](Project& p) { p.channels[channel].muted = !p.channels[channel].muted; });
}

void ProjectViewModel::setDuty(Duty duty, int64_t channel) {
  if (duty == project_.channels[channel].duty) return;
  editProject([&](Project& p) { p.channels[channel].duty = duty; });
}

void ProjectViewModel::setWavePreset(WavePreset preset, int64_t channel) {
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
  if (!confirmNotesPastBars(bars)) return;
  editProject([&](Project& p) {
    p.bars = bars;
    p.clampNotes();
  });
  pruneSelection();
}

// Fewer bars drop the notes that start past the new end; that is said first.
bool ProjectViewModel::confirmNotesPastBars(int64_t bars) {
  const int64_t end = bars * Project::ticksPerBar;
  size_t going = 0;
  for (const Channel& channel : project_.channels)
    going += static_cast<size_t>(std::ranges::count_if(channel.notes, [end](const Note& n) { return n.start >= end; }));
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
