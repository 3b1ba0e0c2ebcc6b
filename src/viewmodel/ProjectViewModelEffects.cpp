// Note effects of the selection, and each channel's envelope and drawn wave.
#include <algorithm>

#include "model/NoteRules.hpp"
#include "viewmodel/editing/NoteEffects.hpp"
#include "viewmodel/ProjectViewModel.hpp"

namespace varkoon {

// The effect setters pass altered copies of notes through here, so they share one undo callback
// and one notification path.
void ProjectViewModel::changeEffects(std::span<const Note> changes) {
  notesEdited(editor_.changeEffects(selectedChannelIndex_, changes, recordStep_));
}

void ProjectViewModel::setSlideOffset(std::optional<int64_t> semitones) {
  changeEffects(withSlideOffset(selectedNotes(), semitones));
}

void ProjectViewModel::setSlideTarget(const Uuid& id, std::optional<int64_t> target) {
  auto found = note(id);
  if (!found) return;
  // Alters only the local copy; the next line writes it back as a span of one.
  slideTo(*found, target);
  changeEffects({&*found, 1});
}

void ProjectViewModel::setVibrato(int64_t vibrato) { changeEffects(withVibrato(selectedNotes(), vibrato)); }

void ProjectViewModel::setArp(std::array<int64_t, 2> steps) { changeEffects(withArp(selectedNotes(), steps)); }

void ProjectViewModel::setEnvelope(EnvelopeShape envelope, size_t channel) {
  const Channel& c = project_.channels[channel];
  // Compared after clamping, so an out-of-range shape that clamps to the current one changes
  // nothing. Channels that are not melodic are left alone.
  const EnvelopeShape clamped = envelope.clamped();
  if (!channel_kind::isMelodic(c.kind) || clamped == c.envelope) return;
  editProject([&](Project& p) { p.channels[channel].envelope = clamped; });
}

void ProjectViewModel::setWaveTable(std::optional<WaveLevels> levels, size_t channel) {
  // Absent levels skip the clamping and are stored as absent, which also counts as equal to an
  // already absent table.
  if (levels)
    for (auto& level : *levels) level = std::clamp<int64_t>(level, 0, waveLevelMax);
  const Channel& c = project_.channels[channel];
  if (c.kind != ChannelKind::wave || levels == c.waveTable) return;
  editProject([&](Project& p) { p.channels[channel].waveTable = levels; });
}

// A stroke draws the channel's current sound.
void ProjectViewModel::updateWaveTable(WaveLevels levels, size_t channel, const NoteEditor::BeforeChange& before) {
  // Works on project_ directly instead of through editProject, so it has to emit the project
  // signal and call didChange itself.
  Channel& edited = project_.channels[channel];
  if (edited.kind != ChannelKind::wave) return;
  for (auto& level : levels) level = std::clamp<int64_t>(level, 0, waveLevelMax);
  const int64_t index = instruments_.current(channel);
  Instrument sound = edited.instrument(index);
  if (sound.waveTable == levels) return;
  // Called only once a difference is certain, and before setInstrument, so the callback still sees
  // the old wave.
  before();
  sound.waveTable = levels;
  edited.setInstrument(index, sound);
  signals_.project.emit();
  didChange();
}

// Plays a whole note, so the song's tempo goes along with it; the pitch-only overload passes the
// current instrument instead.
void ProjectViewModel::audition(const Note& note) {
  transport_.audition(selectedChannel(), note, static_cast<double>(project_.tempo));
}

}  // namespace varkoon
