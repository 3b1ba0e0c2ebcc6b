/*
 * Applies note edits to the project and reports the ticks and pitches they touched. An edit works
 * out its fitted result and its NoteChange from the current notes, and returns early if that
 * change is empty. Otherwise it calls before(), asks for the notes to write, changes them and
 * keeps the change as the last one. Most edits concern the pattern in the edited slot; renumber
 * goes through all patterns of the channel.
 */
#include "viewmodel/editing/NoteEditor.hpp"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "model/InstrumentList.hpp"
#include "model/NoteRules.hpp"
#include "viewmodel/editing/GroupEdit.hpp"
#include "viewmodel/editing/NoteEffects.hpp"

namespace varkoon {
namespace {

// The slide target moves with its note, so it is part of the place.
bool samePlace(const Note& a, const Note& b) {
  return a.pitch == b.pitch && a.start == b.start && a.length == b.length && a.velocity == b.velocity &&
         a.slide == b.slide;
}

// The editor's notes also keep their level in range.
std::optional<Note> fitted(const Note& note, const NoteBounds& bounds, NoteFit how) {
  auto fit = fitNote(note, bounds, how);
  // withVelocityShifted may hand over levels outside this range.
  if (fit) fit->velocity = std::clamp<int64_t>(fit->velocity, 0, Note::velocityMax);
  return fit;
}

}  // namespace

// The roll draws a slide up to its target row and an arpeggio on its other
// pitches, so those rows are part of what the note covers.
void NoteChange::include(const Note& note) {
  // At least one tick, since a range of no ticks would count as an empty change.
  const int64_t end = note.start + std::max<int64_t>(note.length, 1);
  const int64_t low = std::min(note.pitch, note.slide.value_or(note.pitch));
  // Pitch 60 with a slide to 55 and arpeggio steps 4 and 7 covers rows 55 to 67.
  const int64_t high = std::max({note.pitch, note.slide.value_or(note.pitch), note.pitch + note.arp[0],
                                 note.pitch + note.arp[1]});
  // The first note sets the range; merging with the default zeros would stretch it back to tick 0.
  if (isEmpty()) {
    firstTick = note.start, endTick = end, lowestPitch = low, highestPitch = high;
    return;
  }
  firstTick = std::min(firstTick, note.start);
  endTick = std::max(endTick, end);
  lowestPitch = std::min(lowestPitch, low);
  highestPitch = std::max(highestPitch, high);
}

const std::vector<Note>& NoteEditor::notes(size_t channel) const {
  // Lets a cell without a pattern still return a reference that stays valid.
  static const std::vector<Note> none;
  const Pattern* pattern = project_.cellPattern(slot_, channel);
  return pattern ? pattern->notes : none;
}

// Placing notes in an empty cell gives it a pattern of its own; a pattern
// other slots or snapshots share is copied first.
std::vector<Note>& NoteEditor::editedNotes(size_t channel) {
  return project_.notesToEdit(slot_, channel);
}

NoteChange NoteEditor::changed(NoteChange change) {
  // An edit that did nothing leaves the last real change in place.
  if (!change.isEmpty()) last_ = change;
  return change;
}

const Channel& NoteEditor::channelAt(size_t channel) const { return project_.channels.at(channel); }

ChannelKind NoteEditor::kind(size_t channel) const { return channelAt(channel).kind; }

NoteBounds NoteEditor::bounds(size_t channel) const {
  return NoteBounds::of(project_, kind(channel));
}

NoteChange NoteEditor::add(size_t channel, const Note& note, const BeforeChange& before) {
  NoteChange change{.channel = channel};
  const auto added = fitted(note, bounds(channel), {.late = Misfit::drop, .pitch = Misfit::drop});
  if (!added) return change;
  change.include(*added);
  // Must run before editedNotes: if it takes a snapshot, the pattern becomes shared and is then
  // copied for writing. A reference fetched earlier would write into the snapshot.
  before();
  editedNotes(channel).push_back(*added);
  return changed(change);
}

// Worked out on the changed notes alone first: an edit that changes nothing
// must not record an undo step or touch the song, and a drag of one note of
// thousands should copy them once, into the pattern that replaces the old.
NoteChange NoteEditor::update(size_t channel, std::span<const Note> wanted, const BeforeChange& before) {
  const std::vector<Note>& current = notes(channel);
  const NoteBounds limits = bounds(channel);
  std::vector<ChangedNote> next = changedNotes(current, wanted);
  NoteChange change{.channel = channel};
  std::erase_if(next, [&](ChangedNote& entry) {
    const Note& was = current[entry.position];
    if (samePlace(entry.note, was)) return true;
    // Tells the fitting whether the start was changed, and so whether to keep the length or the
    // start at the pattern's end.
    const bool moved = entry.note.start != was.start;
    entry.note = *fitted(entry.note, limits, {.late = Misfit::fit, .pitch = Misfit::fit, .moved = moved});  // never dropped
    // Checked again after fitting: a note dragged past the limit may be clamped back to where it
    // was.
    if (samePlace(entry.note, was)) return true;
    // Both the old and the new place count, so that the area the note left is repainted too.
    change.include(was);
    change.include(entry.note);
    return false;
  });
  if (change.isEmpty()) return change;
  before();
  // From here on current may refer to the pattern as it was before copying, so only edited is
  // used. The positions hold for both.
  std::vector<Note>& edited = editedNotes(channel);
  for (const ChangedNote& entry : next) edited[entry.position] = entry.note;
  return changed(change);
}

NoteChange NoteEditor::insert(size_t channel, std::span<const Note> added, const BeforeChange& before) {
  const NoteBounds limits = bounds(channel);
  // Starts with the channel's identities and grows with each note kept, so a repeated identity
  // within added is dropped as well.
  std::unordered_set<Uuid> taken;
  for (const Note& note : notes(channel)) taken.insert(note.id);
  std::vector<Note> kept;
  kept.reserve(added.size());
  NoteChange change{.channel = channel};
  for (const Note& note : added) {
    if (taken.contains(note.id)) continue;
    const auto fit = fitted(note, limits, {.late = Misfit::drop, .pitch = Misfit::fit});
    if (!fit) continue;
    // Entered only once the note fits, so a dropped note does not block a later one with its
    // identity.
    taken.insert(note.id);
    kept.push_back(*fit);
    change.include(*fit);
  }
  if (kept.empty()) return change;
  before();
  auto& into = editedNotes(channel);
  into.insert(into.end(), kept.begin(), kept.end());
  return changed(change);
}

NoteChange NoteEditor::changeEffects(size_t channel, std::span<const Note> wanted, const BeforeChange& before) {
  NoteChange change{.channel = channel};
  if (!channel_kind::isMelodic(kind(channel))) return change;
  const std::vector<Note>& current = notes(channel);
  const NoteBounds limits = bounds(channel);
  std::vector<Note> next = current;
  applyEffects(next, wanted);
  for (size_t i = 0; i < next.size(); ++i) {
    // Runs on every note, also those not in wanted, so an effect or instrument found out of range
    // is corrected and counts as a change.
    clampEffects(next[i], kind(channel));
    fitInstrument(next[i], limits);
    if (next[i] == current[i]) continue;
    change.include(current[i]);
    change.include(next[i]);
  }
  if (change.isEmpty()) return change;
  before();
  editedNotes(channel) = std::move(next);
  return changed(change);
}

NoteChange NoteEditor::renumber(size_t channel, std::span<const int64_t> places, const BeforeChange& before) {
  Channel& edited = project_.channels.at(channel);
  // places is indexed by the old place and holds the new one. With places 0, 2, 1 a note at 1 goes
  // to 2 and one at 2 to 1, while a note at 5 lies outside the table and stays.
  const auto placeFor = [&](const Note& n) {
    const int64_t place = instrument_list::placeOf(n, edited.kind);
    return place >= 0 && place < static_cast<int64_t>(places.size()) ? places[static_cast<size_t>(place)] : place;
  };
  const auto moved = [&](const Note& n) { return placeFor(n) != instrument_list::placeOf(n, edited.kind); };
  bool recorded = false;
  for (size_t i = 0; i < edited.patterns.size(); ++i) {
    // Tested before notesToEdit, so that a shared pattern with nothing to move is not copied.
    if (std::none_of(edited.pattern(i).notes.begin(), edited.pattern(i).notes.end(), moved)) continue;
    // The exchange lets before() run at the first pattern that changes and at no later one.
    if (!std::exchange(recorded, true)) before();
    // placeOf refers to the field in the note itself, so assigning to it moves the note. Each note
    // is moved once, so swapped places do not undo each other.
    for (Note& n : edited.notesToEdit(i)) instrument_list::placeOf(n, edited.kind) = placeFor(n);
  }
  // The moved notes may lie in patterns outside the edited slot, which a range of ticks and
  // pitches could not describe.
  return recorded ? changed(NoteChange::all()) : NoteChange{.channel = channel};
}

NoteChange NoteEditor::remove(size_t channel, const std::set<Uuid>& ids, const BeforeChange& before) {
  NoteChange change{.channel = channel};
  // The area is gathered while the notes still exist; identities the channel lacks add nothing.
  for (const Note& note : notes(channel))
    if (ids.contains(note.id)) change.include(note);
  if (change.isEmpty()) return change;
  before();
  std::erase_if(editedNotes(channel), [&](const Note& note) { return ids.contains(note.id); });
  return changed(change);
}

}  // namespace varkoon
