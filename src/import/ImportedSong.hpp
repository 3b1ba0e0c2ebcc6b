#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "import/ImportBars.hpp"
#include "import/ImportPlan.hpp"
#include "model/Note.hpp"
#include "model/Project.hpp"

namespace varkoon::midi_import {

// The song an import makes: per channel its distinct patterns, the order of
// slots naming one pattern (or none) per channel, and the loop's first slot.
struct ImportedSong {
  int64_t tempo = 120;
  int64_t patternBars = 4;
  std::array<std::vector<std::vector<Note>>, 4> patterns;
  std::vector<std::array<std::optional<int64_t>, 4>> order;
  std::array<std::vector<int64_t>, 4> programs;  // per channel, as ChannelLine::programs
  int64_t loopStart = 0;
};

// What the user is told after (and, for the counts, before) an import.
struct ImportReport {
  TempoChoice tempo;
  std::array<int64_t, 4> notes{};  // of the channel's line, in the song
  std::array<int64_t, 4> folded{};
  std::array<int64_t, 4> overlapped{};  // the source's notes the mono rule left out
  std::array<EffectCounts, 4> effects{};
  BarFit bars;
  std::array<std::optional<int64_t>, 4> firstPitch{};  // of the channel's earliest note, after shift and folding
  int64_t patterns = 0;
  int64_t slots = 0;
  std::array<int64_t, 4> leftOut{};  // the line's notes starting after the song's end, and the source's past the longest song
  bool full = false;                 // the song ends where it would pass Project::noteLimit notes
};

struct Imported {
  ImportedSong song;
  ImportReport report;
};

// Cuts each channel's line into patterns of the chosen length (a note longer
// than its pattern continues in the next slot) and merges equal patterns; the
// song ends at the longest song or before it would hold too many notes.
Imported buildSong(const ImportPlan& plan, const ImportSettings& settings);

// Why notes were left out of the song, a sentence for each reason.
std::vector<std::string> leftOutReasons(const ImportReport& report, const midi_file::MidiFile& file);

// The notes that came with effects, "6 arpeggios, 1 slide and 4 vibratos
// read back"; empty when none did.
std::string effectsReadBack(const EffectCounts& effects);

// The document for the imported song.
Project projectOf(const ImportedSong& song);

}  // namespace varkoon::midi_import
