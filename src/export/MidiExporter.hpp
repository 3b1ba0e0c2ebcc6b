#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "export/ExportError.hpp"
#include "export/ExportProgress.hpp"
#include "model/Project.hpp"

namespace varkoon::midi_exporter {

inline constexpr int ticksPerQuarter = 480;
inline constexpr int ticksPerStep = ticksPerQuarter / 4;  // one song tick, a sixteenth

// A Standard MIDI File of one pass of the song: type 1, a tempo track, then
// one track per channel that has notes, named after it ("Pulse 1" …, with
// " (muted)" for a muted channel). The melodic channels play on MIDI
// channels 1 to 3 and the drums on channel 10 as General MIDI percussion
// (kick 36, snare 38, hat 42, noise 39); velocities 0–15 become 1–127.
// Effects: a track with slides sets the bend range to ±12 semitones at its
// start and bends each sliding note to its target; vibrato is the
// modulation wheel (controller 1) over the note, at 42, 84 or 127 by depth;
// an arpeggio is written as the short notes it steps through, 60 a second.
std::string midiData(const Project& project);

// Writes midiData atomically; refuses a song without notes. The progress is
// told once the data is built, before the write, so a cancel until then
// writes nothing.
std::optional<ExportError> exportMidi(const Project& project, const std::filesystem::path& to,
                                      const ExportProgress& progress = {});

}  // namespace varkoon::midi_exporter
