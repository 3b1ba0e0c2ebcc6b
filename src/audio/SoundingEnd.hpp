#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "model/Note.hpp"

namespace varkoon {

// Where each note of one channel stops sounding: a channel has one voice, so
// a note that starts later takes it over, and of notes starting on the same
// tick the last listed wins (the one before it never sounds). One tick per
// note, in the notes' order; never past the note's own end.
std::vector<int64_t> soundingEnds(std::span<const Note> notes);

// The positions of the notes in the order they take the voice: by start,
// and of notes starting on the same tick, as listed.
std::vector<size_t> startOrder(std::span<const Note> notes);
// The same ends from the notes' start order, for a caller that keeps the
// order from one version of the notes to the next.
std::vector<int64_t> soundingEnds(std::span<const Note> notes, std::span<const size_t> order);

}  // namespace varkoon
