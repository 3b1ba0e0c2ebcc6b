#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Project.hpp"
#include "model/Result.hpp"

namespace varkoon::midi_file {

// One sounding note as the file has it, in the file's own ticks.
struct MidiNote {
  int64_t start = 0;
  int64_t end = 0;
  int key = 60;
  int velocity = 100;
  int channel = 0;  // 0–15; MIDI's channel 10 is 9
  int modulation = 0;  // the modulation wheel (controller 1) where the note starts
  int program = 0;     // the program (0–127) its channel had chosen where the note starts
  friend bool operator==(const MidiNote&, const MidiNote&) = default;
};

struct PitchBend {
  int64_t tick = 0;
  int channel = 0;
  int value = 8192;  // 0–16383, the centre 8192
  friend bool operator==(const PitchBend&, const PitchBend&) = default;
};

struct MidiTrack {
  std::string name;
  std::vector<MidiNote> notes;  // in the order they start
  std::vector<PitchBend> bends;  // in time order, those before the longest song
};

struct TempoChange {
  int64_t tick = 0;
  int64_t microsPerQuarter = 500'000;
};

struct TimeSignature {
  int numerator = 4;
  int denominator = 4;  // a note value: 4 for quarters, 8 for eighths
  friend bool operator==(const TimeSignature&, const TimeSignature&) = default;
};

struct MidiFile {
  int format = 1;
  int ticksPerQuarter = 480;
  std::vector<MidiTrack> tracks;
  std::vector<TempoChange> tempos;     // in time order
  TimeSignature meter;                // at the start: the first track's that sets one there, else 4/4
  int64_t meterChanges = 0;           // in any track after its start, to another time signature
  std::optional<int64_t> loopStart;    // the first "loopStart" marker or controller 111
  // Notes not kept: those starting after the longest song, and those past the
  // first Project::noteLimit by start (no song holds more).
  int64_t notesLeftOut = 0;
  // Pitch bends kept in all, far more than the most notes could bend.
  static constexpr size_t bendLimit = 64 * Project::noteLimit;
  int64_t noteCount() const;
};

// Decodes a Standard MIDI File of type 0 or 1. Every length is checked
// against the bytes that are there; a file the importer cannot use is
// described instead (not MIDI, truncated, absurd lengths, SMPTE time, no notes,
// or none inside the longest song).
Result<MidiFile> parse(std::string_view bytes);

// Reads and decodes a file of at most the common read limit.
Result<MidiFile> read(const std::filesystem::path& path);

}  // namespace varkoon::midi_file
