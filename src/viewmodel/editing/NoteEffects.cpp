/*
 * Finds the effects a group of notes has in common and builds copies with an effect changed. The
 * functions that set an effect share one helper that copies the notes and alters each copy, so the
 * song stays as it is. applyEffects then carries slide, vibrato, arpeggio and instrument from such
 * copies into a full list, matched by identity.
 */
#include "viewmodel/editing/NoteEffects.hpp"

#include <algorithm>
#include <unordered_map>

#include "model/NoteRules.hpp"

namespace varkoon {
namespace {

// Relative to the pitch, so notes at 60 and 64 sliding to 62 and 66 share the offset 2.
std::optional<int64_t> slideOffset(const Note& n) {
  if (!n.slide) return std::nullopt;
  return *n.slide - n.pitch;
}

template <class T, class Get>
std::optional<T> shared(std::span<const Note> notes, Get get) {
  if (notes.empty()) return std::nullopt;
  const T first = get(notes.front());
  for (const Note& n : notes)
    if (get(n) != first) return std::nullopt;
  return first;
}

template <class Change>
std::vector<Note> changed(std::span<const Note> notes, Change change) {
  std::vector<Note> out(notes.begin(), notes.end());
  for (Note& n : out) change(n);
  return out;
}

}  // namespace

std::optional<ArpChord> chordOf(std::array<int64_t, 2> steps) {
  for (const ArpChord& chord : arpChords)
    if (chord.steps == steps) return chord;
  return std::nullopt;
}

SharedEffects sharedEffects(std::span<const Note> notes) {
  // Two levels of optional: the outer is empty when there are no notes or they differ, the inner
  // when they all have no slide.
  return {.slideOffset = shared<std::optional<int64_t>>(notes, slideOffset),
          .vibrato = shared<int64_t>(notes, [](const Note& n) { return n.vibrato; }),
          .arp = shared<std::array<int64_t, 2>>(notes, [](const Note& n) { return n.arp; }),
          .velocity = shared<int64_t>(notes, [](const Note& n) { return n.velocity; }),
          .instrument = shared<int64_t>(notes, [](const Note& n) { return n.instrument; })};
}

std::vector<Note> withSlideOffset(std::span<const Note> notes, std::optional<int64_t> semitones) {
  return changed(notes, [&](Note& n) {
    // Counted from each note's own pitch, so a chord slides in parallel.
    slideTo(n, semitones ? std::optional(n.pitch + *semitones) : std::nullopt);
  });
}

std::vector<Note> withVibrato(std::span<const Note> notes, int64_t vibrato) {
  return changed(notes, [&](Note& n) { n.vibrato = std::clamp<int64_t>(vibrato, 0, Note::vibratoMax); });
}

std::vector<Note> withVelocityShifted(std::span<const Note> notes, int64_t by) {
  // The sum may leave the level's range; NoteEditor::update clamps it on writing.
  return changed(notes, [&](Note& n) { n.velocity += by; });
}

std::vector<Note> withArp(std::span<const Note> notes, std::array<int64_t, 2> steps) {
  for (auto& step : steps) step = std::clamp<int64_t>(step, 0, Note::arpMax);
  return changed(notes, [&](Note& n) { n.arp = steps; });
}

std::vector<Note> withInstrument(std::span<const Note> notes, int64_t instrument) {
  // Not checked here; NoteEditor::changeEffects fits it to the channel.
  return changed(notes, [&](Note& n) { n.instrument = instrument; });
}

void applyEffects(std::vector<Note>& into, std::span<const Note> changes) {
  std::unordered_map<Uuid, const Note*> byId;
  byId.reserve(changes.size());
  // If two changes share an identity, the first one counts.
  for (const Note& change : changes) byId.emplace(change.id, &change);
  for (Note& note : into)
    if (const auto found = byId.find(note.id); found != byId.end()) {
      note.slide = found->second->slide;
      note.vibrato = found->second->vibrato;
      note.arp = found->second->arp;
      note.instrument = found->second->instrument;
    }
}

}  // namespace varkoon
