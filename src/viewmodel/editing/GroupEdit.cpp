/*
 * Works out new notes from a group of notes and the bounds, returning copies and leaving the input
 * as it is. An offset is first shortened by clampedOffset, so that the group keeps its shape, and
 * then applied by moved; movedWithin refuses the whole move instead. Duplicating rebases the notes
 * to start at 0 and lets placed fit them in at the target. changedNotes pairs notes by identity
 * and gives list positions, so that a caller can write back just those entries.
 */
#include "viewmodel/editing/GroupEdit.hpp"

#include <algorithm>
#include <unordered_map>

#include "model/NoteRules.hpp"

namespace varkoon {
namespace {

// The first tick after the note, so a note may end exactly at totalTicks.
int64_t end(const Note& note) { return note.start + note.length; }

bool inside(const Note& note, const NoteBounds& bounds) {
  return note.start >= 0 && end(note) <= bounds.totalTicks && bounds.holdsPitch(note.pitch);
}

}  // namespace

std::optional<NoteOffset> nudgeOffset(Nudge nudge, ChannelKind kind, int64_t gridStep) {
  // Drum rows run downwards from the kick, pitches upwards.
  const int64_t up = channel_kind::isMelodic(kind) ? 1 : -1;
  switch (nudge) {
    case Nudge::left: return NoteOffset{.ticks = -gridStep};
    case Nudge::right: return NoteOffset{.ticks = gridStep};
    case Nudge::up: return NoteOffset{.pitch = up};
    case Nudge::down: return NoteOffset{.pitch = -up};
    case Nudge::octaveUp:
    case Nudge::octaveDown:
      if (!channel_kind::isMelodic(kind)) return std::nullopt;
      return NoteOffset{.pitch = nudge == Nudge::octaveUp ? 12 : -12};
  }
  // Reached only by a value outside the enum, as each named case returns above.
  return std::nullopt;
}

NoteOffset clampedOffset(std::span<const Note> notes, NoteOffset wanted, const NoteBounds& bounds) {
  // ranges::min and max need at least one element.
  if (notes.empty()) return wanted;
  const int64_t earliest = std::ranges::min(notes, {}, &Note::start).start;
  // The note that starts last need not end last, so the ends are compared on their own.
  const int64_t latestEnd = end(std::ranges::max(notes, {}, end));
  const int64_t lowest = std::ranges::min(notes, {}, &Note::pitch).pitch;
  const int64_t highest = std::ranges::max(notes, {}, &Note::pitch).pitch;
  // The range is widened to hold 0, so a group already outside is never pushed further or forced
  // back. Notes from 10 to 90 in 100 ticks allow -10 to 10, and 25 becomes 10. If they end at 120,
  // the upper limit -20 becomes 0: 25 gives 0, while -5 stays -5.
  const auto clampAxis = [](int64_t value, int64_t low, int64_t high) {
    return std::max(std::min(value, std::max<int64_t>(high, 0)), std::min<int64_t>(low, 0));
  };
  return {.ticks = clampAxis(wanted.ticks, -earliest, bounds.totalTicks - latestEnd),
          .pitch = clampAxis(wanted.pitch, bounds.lowestPitch - lowest, bounds.highestPitch - highest)};
}

std::vector<Note> moved(std::span<const Note> notes, NoteOffset offset) {
  std::vector<Note> out(notes.begin(), notes.end());
  for (Note& note : out) {
    note.start += offset.ticks;
    shiftPitch(note, offset.pitch);
  }
  return out;
}

std::optional<std::vector<Note>> movedWithin(std::span<const Note> notes, NoteOffset offset,
                                             const NoteBounds& bounds) {
  auto out = moved(notes, offset);
  // One note outside refuses them all; an empty group passes and gives an empty list.
  if (!std::ranges::all_of(out, [&](const Note& n) { return inside(n, bounds); })) return std::nullopt;
  return out;
}

std::vector<Note> resized(std::span<const Note> notes, int64_t amount, const NoteBounds& bounds) {
  std::vector<Note> out(notes.begin(), notes.end());
  // The order of the limits decides: grid step first, then the song's end, then 1. With a step of
  // 24, length 48 changed by -40 gives 8, raised to 24; if only 10 ticks remain, it becomes 10.
  for (Note& note : out)
    note.length = std::max<int64_t>(std::min(bounds.totalTicks - note.start, std::max(note.length + amount, bounds.gridStep)), 1);
  return out;
}

std::vector<Note> placed(std::span<const Note> relative, int64_t start, const NoteBounds& bounds) {
  std::vector<Note> out;
  out.reserve(relative.size());
  for (const Note& source : relative) {
    if (source.start >= bounds.totalTicks - start) continue;  // before the sum, which could overflow
    Note note = source;
    // NoteEditor::insert skips identities the channel already holds, so copies need new ones.
    note.id = Uuid::random();
    note.start = start + source.start;
    if (auto fitted = fitNote(note, bounds, {.late = Misfit::drop, .pitch = Misfit::fit})) out.push_back(*fitted);
  }
  return out;
}

// Changes usually come in the channel's own order (a selection is read in
// it), so one walk finds them all; a hash lookup takes the rest.
std::vector<ChangedNote> changedNotes(std::span<const Note> notes, std::span<const Note> changes) {
  std::vector<ChangedNote> out;
  const auto apply = [&](size_t position, const Note& change) {
    // Starting from the listed note keeps its vibrato, arpeggio and instrument.
    Note note = notes[position];
    note.pitch = change.pitch;
    note.start = change.start;
    note.length = change.length;
    note.velocity = change.velocity;
    note.slide = change.slide;
    out.push_back({position, note});
  };
  // Advances only on a match. For notes A B C D, changes B D are both found in the walk; of D B it
  // finds D and leaves B to the lookup, so positions may come out unsorted.
  size_t next = 0;
  for (size_t i = 0; i < notes.size() && next < changes.size(); ++i)
    if (notes[i].id == changes[next].id) apply(i, changes[next++]);
  if (next == changes.size()) return out;
  const auto rest = changes.subspan(next);
  std::unordered_map<Uuid, const Note*> byId;
  byId.reserve(rest.size());
  for (const Note& change : rest) byId.emplace(change.id, &change);
  for (size_t i = 0; i < notes.size(); ++i)
    if (const auto found = byId.find(notes[i].id); found != byId.end()) apply(i, *found->second);
  return out;
}

std::vector<Note> duplicated(std::span<const Note> notes, const NoteBounds& bounds) {
  if (notes.empty()) return {};
  const int64_t earliest = std::ranges::min(notes, {}, &Note::start).start;
  const int64_t span = end(std::ranges::max(notes, {}, end)) - earliest;
  // A whole beat at least, so a bar of hats that ends short of the bar line
  // is copied onto the next bar, not a step early. Every grid divides a beat.
  const int64_t beat = std::max(Project::ticksPerBar / 4, bounds.gridStep);
  // Rounds the span up: with a beat of 24, notes from 10 to 100 span 90, which becomes 96, and the
  // copies start at 106.
  const int64_t target = earliest + (span + beat - 1) / beat * beat;
  std::vector<Note> relative(notes.begin(), notes.end());
  for (Note& note : relative) note.start -= earliest;
  return placed(relative, target, bounds);
}

}  // namespace varkoon
