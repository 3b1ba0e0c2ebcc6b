#pragma once
#include <string>
#include <vector>

#include "model/Project.hpp"
#include "model/Result.hpp"
#include "model/UgeSong.hpp"

namespace varkoon::uge {

struct Imported {
  Project project;
  std::vector<std::string> report;  // what has no Varkoon form, a sentence each
};

// The song as the driver plays it, from order 0 until a place comes round
// again, one row a tick, cut into slots of 4-bar patterns per channel (equal
// ones merged); the loop starts at the slot the final jump returns to, or at
// the start when the jump lands inside a slot.
//
// A cell's note starts a note (pulse note + 36, wave note + 24, folded by
// octaves into range), except under 3xx, which makes it the sounding note's
// slide target. A note lasts until the next note, a cut (Exx, or C with
// volume 0) or the end of its slot. 0xy is the note's arpeggio, 4xy the
// nearest vibrato. Its velocity is its instrument's initial volume (or C's
// volume); each channel takes the duty, envelope and wave of the instrument
// it uses most.
//
// Noise notes are hits of one row, and become the rows of the noise channel's own drum set, one for
// each sound (instrument and note) the song plays, or the default set's rows
// when they are all default drums as an export writes them; see DrumRows.
//
// Tempo: rate × 15 / the mean ticks a row of the first order, within 40–300.
// Refuses a song with no orders.
Result<Imported> importSong(const Song& song, double rate);

}  // namespace varkoon::uge
