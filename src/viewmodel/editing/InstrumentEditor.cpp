/*
 * Turns edits of a channel's sounds into project edits on the view model. Changes to the list go
 * through changeList, which tries them on a copy of the channel, stores the copy, renumbers the
 * notes to match and then makes the resulting entry current. Changes to one sound are clamped,
 * dropped if nothing differs, and otherwise stored and auditioned. The current index is kept per
 * channel and clamped on each reading, since the list may have shrunk since it was set.
 */
#include "viewmodel/editing/InstrumentEditor.hpp"

#include <algorithm>

#include "model/InstrumentList.hpp"
#include "model/PrintableText.hpp"
#include "viewmodel/ProjectViewModel.hpp"
#include "viewmodel/editing/NoteEffects.hpp"

namespace varkoon {
namespace {

// A pitch the audition plays the current sound at: middle C, or the drum.
int64_t auditionPitch(const Channel& channel, int64_t current) {
  return channel_kind::isMelodic(channel.kind) ? 60 : current;
}

}  // namespace

InstrumentEditor::InstrumentEditor(ProjectViewModel& vm) : vm_(vm) {}

int64_t InstrumentEditor::current() const { return current(vm_.selectedChannelIndex()); }

int64_t InstrumentEditor::current(size_t channel) const {
  const Channel& c = vm_.project().channels[channel];
  const auto last = static_cast<int64_t>(instrument_list::count(c)) - 1;
  // A kept index of 5 in a list of 3 reads as 2. The list must have at least one entry, as
  // std::clamp needs an upper limit no lower than 0.
  return std::clamp<int64_t>(current_[channel], 0, last);
}

void InstrumentEditor::setCurrent(int64_t index) {
  const Channel& c = vm_.selectedChannel();
  const int64_t clamped = std::clamp<int64_t>(index, 0, static_cast<int64_t>(instrument_list::count(c)) - 1);
  int64_t& kept = current_[vm_.selectedChannelIndex()];
  // The kept index is compared too, as it may lie past the list's end. If 5 is kept and reads as
  // 2, choosing 2 still stores it; otherwise the choice would jump back to 5 once the list grew.
  if (clamped == current() && kept == clamped) return;
  kept = clamped;
  changed_.emit();
}

// `change` edits the channel and tells how its notes follow, and the entry
// that becomes current; nothing changes when it refuses.
template <class Change>
void InstrumentEditor::changeList(Change change, const char* refusal) {
  const size_t channel = vm_.selectedChannelIndex();
  // A copy, so that a refused change leaves the song untouched.
  Channel edited = vm_.selectedChannel();
  int64_t next = current();
  // next goes in as the current entry and comes out as the one to select.
  const auto places = change(edited, next);
  if (!places) return vm_.setAlertMessage(refusal);
  vm_.editProject([&](Project& p) {
    // Stored before the notes are renumbered; storing the copy afterwards would bring their old
    // places back. The callback given to renumber is empty because list and notes change within
    // this one edit.
    p.channels[channel] = std::move(edited);
    (void)vm_.editor_.renumber(channel, *places, [] {});
    // Marks everything as changed even when no note had to move.
    vm_.editor_.songReplaced();
  });
  // Set only now that the list has the new entry, and before listeners are told to read it.
  current_[channel] = next;
  changed_.emit();
}

void InstrumentEditor::add() {
  changeList(
      [](Channel& c, int64_t& next) {
        auto places = instrument_list::add(c);
        // The new entry is last. If the list refused, this value goes unused, since changeList
        // returns first.
        next = static_cast<int64_t>(instrument_list::count(c)) - 1;
        return places;
      },
      "A channel holds no more sounds.");
}

void InstrumentEditor::duplicate() {
  changeList(
      [](Channel& c, int64_t& next) {
        auto places = instrument_list::duplicate(c, next);
        ++next;
        return places;
      },
      "A channel holds no more sounds.");
}

void InstrumentEditor::remove() {
  changeList(
      [](Channel& c, int64_t& next) {
        auto places = instrument_list::remove(c, next);
        // Removing entry 3 selects 2; at entry 0 the selection stays at 0.
        next = std::max<int64_t>(next - 1, 0);
        return places;
      },
      "The channel's own sound and its last drum stay.");
}

// Past either end of the list nothing moves, as a key held at the end would.
void InstrumentEditor::move(int64_t to) {
  const Channel& c = vm_.selectedChannel();
  if (to == current() || to < 0 || to >= static_cast<int64_t>(instrument_list::count(c))) return;
  changeList(
      [to](Channel& c, int64_t& next) {
        auto places = instrument_list::move(c, next, to);
        next = to;
        return places;
      },
      "The channel's own sound stays first.");
}

void InstrumentEditor::rename(const std::string& wanted) {
  const std::string name = trimmedText(wanted);
  if (name.empty()) return vm_.setAlertMessage("A sound needs a name.");
  if (name.size() > Pattern::maxNameLength)
    return vm_.setAlertMessage("A sound's name has at most " + std::to_string(Pattern::maxNameLength) +
                               " characters.");
  // No entry changes its place, so this needs neither changeList nor renumbering.
  Channel edited = vm_.selectedChannel();
  // A false result ends here without an edit or an alert.
  if (!instrument_list::rename(edited, current(), name)) return;
  const size_t channel = vm_.selectedChannelIndex();
  vm_.editProject([&](Project& p) { p.channels[channel] = std::move(edited); });
}

Instrument InstrumentEditor::sound() const { return vm_.selectedChannel().instrument(current()); }

const DrumSound& InstrumentEditor::drum() const { return vm_.selectedChannel().drum(current()); }

void InstrumentEditor::setSound(const Instrument& wanted) {
  const Channel& c = vm_.selectedChannel();
  if (!channel_kind::isMelodic(c.kind)) return;
  Instrument sound = wanted;
  sound.envelope = sound.envelope.clamped();
  if (sound.waveTable)
    for (auto& level : *sound.waveTable) level = std::clamp<int64_t>(level, 0, waveLevelMax);
  const int64_t index = current();
  // Compared after clamping, so a value pushed past its limit and brought back to what it was
  // records no edit.
  if (c.instrument(index) == sound) return;
  const size_t channel = vm_.selectedChannelIndex();
  vm_.editProject([&](Project& p) { p.channels[channel].setInstrument(index, sound); });
  // Comes after the edit, because hear reads the sound from the song.
  hear();
}

void InstrumentEditor::setDrum(const DrumSound& wanted) {
  const Channel& c = vm_.selectedChannel();
  const DrumSound drum = wanted.clamped();
  const int64_t row = current();
  if (channel_kind::isMelodic(c.kind) || c.drum(row) == drum) return;
  const size_t channel = vm_.selectedChannelIndex();
  vm_.editProject([&](Project& p) {
    Channel& edited = p.channels[channel];
    // An empty drum list is filled with the default set first; without it the row would index past
    // the end of the vector.
    if (edited.drums.empty()) edited.drums = DrumSound::defaultSet();
    edited.drums[static_cast<size_t>(row)] = drum;
  });
  hear();
}

void InstrumentEditor::setNotesInstrument(int64_t index) {
  // Checked here because withInstrument takes the index as it is.
  if (!channel_kind::isMelodic(vm_.selectedChannel().kind) || !vm_.selectedChannel().hasInstrument(index)) return;
  vm_.changeEffects(withInstrument(vm_.selectedNotes(), index));
}

void InstrumentEditor::hear() {
  const Channel& c = vm_.selectedChannel();
  // On the noise channel the row goes in as the pitch and the instrument is 0; elsewhere the pitch
  // is fixed and the current entry is the instrument.
  vm_.transport_.audition(c, auditionPitch(c, current()), channel_kind::isMelodic(c.kind) ? current() : 0);
}

}  // namespace varkoon
