#pragma once
// The rules every note of a song keeps, whoever places it: inside its
// pattern and its channel's pitch range, its effects inside theirs. What
// becomes of a note beyond its bounds is each caller's explicit choice: a
// document read keeps only what fits, an edit brings a moved note back in.
#include <cstdint>
#include <optional>

#include "model/ChannelKind.hpp"
#include "model/Note.hpp"
#include "model/NoteBounds.hpp"

namespace varkoon {

// What becomes of a note beyond its bounds: brought inside, or left out.
enum class Misfit { fit, drop };

struct NoteFit {
  Misfit late;   // a start at or after the pattern's end: moved back, or dropped
  Misfit pitch;  // a pitch the channel does not hold: the nearest it holds, or dropped
  // A note running past the end keeps its start and is cut; a moved one
  // keeps its length and is moved back instead.
  bool moved = false;
};

// The note inside the bounds, or none when the fit drops it: it starts at 0
// or later and lasts from one tick to the pattern's end, a pitch brought into
// range takes its slide with it, its effects are brought into their ranges
// and its instrument is one the channel has.
// Identity and velocity stay.
std::optional<Note> fitNote(Note note, const NoteBounds& bounds, NoteFit how);

// The pitch moved by `by`; a slide target moves with it and stays within the
// range (only the melodic channels have slides).
void shiftPitch(Note& note, int64_t by);

// The note given a slide to `target`, kept within the range; no target, or
// the note's own pitch, leaves it without a slide.
void slideTo(Note& note, std::optional<int64_t> target);

// Brings a note's effects into their ranges; a note on the noise channel has
// none. The slide target is kept within the channel's pitch range.
void clampEffects(Note& note, ChannelKind kind);

// A note as a slot plays it from a pattern `patternTicks` long: cut at the
// pattern's end; none for a note starting outside the pattern.
std::optional<Note> playedInPattern(Note note, int64_t patternTicks);

// Points a note at an instrument its channel has: an index naming none
// becomes 0, as it always is on the noise channel, whose pitch names the drum.
void fitInstrument(Note& note, const NoteBounds& bounds);

}  // namespace varkoon
