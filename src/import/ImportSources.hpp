#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "import/MidiFile.hpp"
#include "model/ChannelKind.hpp"

namespace varkoon::midi_import {

// Where a channel's notes come from: one track of the file, or one MIDI
// channel across all its tracks.
struct Source {
  enum class Kind { track, channel };
  Kind kind = Kind::track;
  int index = 0;  // the track's index, or the MIDI channel 0–15
  std::string label;
  int64_t noteCount = 0;
  int lowest = 127;
  int highest = 0;
  double meanKey = 0;
  bool drums = true;  // every note on MIDI channel 10
  std::array<int64_t, 128> keyCounts{};  // how many notes of each key

  bool includes(size_t track, const midi_file::MidiNote& note) const {
    return kind == Kind::track ? static_cast<int>(track) == index : note.channel == index;
  }
};

// Every track with notes, then every MIDI channel with notes.
std::vector<Source> sourcesOf(const midi_file::MidiFile& file);

// The notes of a source, each with its position in the file's order.
std::vector<midi_file::MidiNote> notesOf(const midi_file::MidiFile& file, const Source& source);

// Of four channels, the source each takes at first: track names first
// ("Pulse 1", "Bass", "Drums" …), MIDI channel 10 for the drums, then the
// remaining melodic parts by pitch (a low part to the wave channel).
std::array<std::optional<size_t>, 4> firstGuess(const std::vector<Source>& sources);

// The most octaves a channel's notes are shifted either way; more leaves
// every range.
inline constexpr int maxOctaveShift = 4;

// The notes of a source that a shift of whole octaves leaves outside the
// channel's range, to be folded into it one by one.
int64_t foldedBy(const Source& source, int shift);

// The octave shift that folds the fewest of a source's notes (of equal ones,
// the nearest to zero), so that a part lying low moves up as a whole.
int suggestedShift(const Source& source, ChannelKind kind);

}  // namespace varkoon::midi_import
