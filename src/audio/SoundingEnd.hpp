#pragma once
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

}  // namespace varkoon
