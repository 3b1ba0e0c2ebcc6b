#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "import/MidiFile.hpp"

namespace varkoon::midi_import {

// The file's bar in sixteenths; none when it is no whole number of them.
std::optional<int64_t> barSteps(const midi_file::TimeSignature& meter);

// The pattern lengths, in the song's bars of 4/4, that hold a whole number
// of the file's bars: all of them for 4/4 or 2/4, none for 3/4 or 6/8.
std::vector<int64_t> wholeBarLengths(const midi_file::TimeSignature& meter);

// The first guess: 4 bars, or the shortest length that holds whole bars of
// the file where 4 does not; 4 when none does.
int64_t suggestedPatternBars(const midi_file::TimeSignature& meter);

// How the file's bars meet the song's patterns.
struct BarFit {
  midi_file::TimeSignature meter;
  int64_t meterChanges = 0;  // the file's later time signatures, not followed
  int64_t patternBars = 4;
};

// What the cut did with the file's bars, a sentence; empty for a file in
// 4/4 throughout.
std::string barsNote(const BarFit& fit);

}  // namespace varkoon::midi_import
