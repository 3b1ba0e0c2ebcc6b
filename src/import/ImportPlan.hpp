#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "import/ImportGrid.hpp"
#include "import/ImportSources.hpp"
#include "import/MidiFile.hpp"
#include "import/MonoPriority.hpp"
#include "model/Note.hpp"

namespace varkoon::midi_import {

// What the user chooses before the import; the first guess is a valid choice.
struct ImportSettings {
  std::array<std::optional<size_t>, 4> source{};  // an index into the sources, per channel
  std::array<int, 4> octaveShift{};
  int64_t patternBars = 4;  // at first the length that holds whole bars of the file, where one does
  // A melody keeps its top note, a bass line its lowest; drums the newest.
  std::array<MonoPriority, 4> priority{MonoPriority::top, MonoPriority::top, MonoPriority::bottom, MonoPriority::newest};
};

// A read file and the sources it offers.
struct ImportPlan {
  midi_file::MidiFile file;
  std::vector<Source> sources;

  static ImportPlan of(midi_file::MidiFile file);
  ImportSettings firstSettings() const;
};

// A source's notes that came with effects, by effect.
struct EffectCounts {
  int64_t arp = 0;
  int64_t slide = 0;
  int64_t vibrato = 0;
  friend bool operator==(const EffectCounts&, const EffectCounts&) = default;
};

// One channel's notes as they will be imported, song-wide on the grid.
struct ChannelLine {
  std::vector<GridNote> notes;
  int64_t folded = 0;                 // moved by octaves into the channel's range
  int64_t overlapped = 0;             // never sounding: the mono rule played others
  std::optional<int64_t> firstPitch;  // of the earliest note, after shift and folding
  int64_t pastLongestSong = 0;        // the source's notes starting after the longest song
  EffectCounts effects;
  // The programs its notes play, in the order they first sound, when there
  // are several: the channel's own sound plays the first, each further one
  // an instrument of its own, as many as a channel holds.
  std::vector<int64_t> programs;

  // The instrument a note of the line plays: 0 for a program past the most.
  int64_t instrumentOf(const GridNote& note) const;
};

ChannelLine channelLine(const ImportPlan& plan, ChannelKind kind, const ImportSettings& settings);

struct TempoChoice {
  int64_t tempo = 120;
  std::optional<int64_t> fileTempo;  // the file's first tempo, when it had to be limited
  int64_t laterChanges = 0;          // tempo changes after the first, not applied
};

TempoChoice tempoOf(const midi_file::MidiFile& file);

}  // namespace varkoon::midi_import
