#pragma once
// The arithmetic of editing several notes at once: moving a group so that
// its shape is kept, resizing each note on its own, and placing pasted or
// duplicated notes into a song. Pure functions of notes and bounds; the view
// model and the piano roll apply their results.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "model/Note.hpp"
#include "model/NoteBounds.hpp"
#include "model/Project.hpp"

namespace varkoon {

struct NoteOffset {
  int64_t ticks = 0;
  int64_t pitch = 0;
  friend bool operator==(const NoteOffset&, const NoteOffset&) = default;
};

// The arrow keys on a selection; up means higher on screen (on the noise
// channel, towards the kick row).
enum class Nudge { left, right, up, down, octaveUp, octaveDown };

// The offset a key press moves by; none for an octave on the noise channel.
std::optional<NoteOffset> nudgeOffset(Nudge nudge, ChannelKind kind, int64_t gridStep);

// The offset brought as near to `wanted` as it can be while every note stays
// in the bounds (each axis on its own). Notes that already lie outside limit
// nothing beyond themselves.
NoteOffset clampedOffset(std::span<const Note> notes, NoteOffset wanted, const NoteBounds& bounds);

// Every note moved by the offset; the lengths stay.
std::vector<Note> moved(std::span<const Note> notes, NoteOffset offset);

// The notes moved by exactly `offset`, or none when any would leave the bounds.
std::optional<std::vector<Note>> movedWithin(std::span<const Note> notes, NoteOffset offset,
                                             const NoteBounds& bounds);

// Every length changed by `amount`, each kept to at least one grid step and
// to the song's end.
std::vector<Note> resized(std::span<const Note> notes, int64_t amount, const NoteBounds& bounds);

// Notes with starts relative to 0 put in at `start`, with fresh identities:
// those beginning at or after the song's end are dropped, the rest fitted
// (shortened at the end, pitches and effects brought into range). The order
// is kept.
std::vector<Note> placed(std::span<const Note> relative, int64_t start, const NoteBounds& bounds);

// A note of a channel as a change would leave it, and where it is listed.
struct ChangedNote {
  size_t position;
  Note note;
};

// Each note of `notes` that a note of `changes` names by its identity, given
// that note's pitch, start, length, velocity and slide target; the rest are
// not copied.
std::vector<ChangedNote> changedNotes(std::span<const Note> notes, std::span<const Note> changes);

// Copies of the notes moved by their span (first start to last end) rounded
// up to a whole beat; empty when none would begin before the song's end.
std::vector<Note> duplicated(std::span<const Note> notes, const NoteBounds& bounds);

}  // namespace varkoon
