#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "import/ImportSources.hpp"
#include "import/MidiFile.hpp"

namespace varkoon::midi_import {

// A source's note with the effects its MIDI events carry.
struct PlayedNote {
  midi_file::MidiNote note;      // an arpeggio's first step, lasting until its last ends
  std::optional<int64_t> slide;  // semitones by the note's end
  int64_t vibrato = 0;
  std::array<int64_t, 2> arp{0, 0};
};

// The notes of a source in the order they start, as notesOf gives them, with
// the effects written in the shapes the MIDI export writes (see
// midi_effects): a run of steps at exactly the arpeggio's rate for `tempo`,
// from a sixteenth to a sixteenth, becomes one note with its arpeggio; a
// ramp of bends exactly over a note its slide; the modulation wheel where a
// note starts its vibrato. Anything else stays as it is, so that a played
// trill or a bend by hand is not taken for an effect.
std::vector<PlayedNote> playedNotes(const midi_file::MidiFile& file, const Source& source, int64_t tempo);

}  // namespace varkoon::midi_import
