#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "export/ExportError.hpp"
#include "export/ExportProgress.hpp"
#include "model/Project.hpp"
#include "model/Result.hpp"
#include "model/UgeSong.hpp"

namespace varkoon::uge {

// A song as the Game Boy plays it, and what it could not keep exactly.
struct Planned {
  Song song;
  std::vector<std::string> report;  // a sentence each; empty when exact
};

// The written-out song, one row a tick, cut into orders of 64 rows for the
// four channels alike; the orders start again at the loop start, so the
// intro's last order may be short (it ends with D01). The last row that plays
// jumps back to the loop's order; without the loop the song ends on a silent
// order that repeats itself. Notes are written once on their first row and
// tones cut with E00 where they end (a drum rings out, as it does here);
// muted channels are left out. `rate` is the driver's ticks a second.
// Refuses a song without notes and one of more than 127 orders.
Result<Planned> planSong(const Project& project, const std::string& name, double rate);

// "The song is exact." or the report's sentences, one a line.
std::string reportText(const std::vector<std::string>& report);

// Writes the song's file atomically. The progress is told once the bytes
// are built, before the write, so a cancel until then writes nothing.
std::optional<ExportError> writeSong(const Song& song, const std::filesystem::path& to,
                                     const ExportProgress& progress = {});

}  // namespace varkoon::uge
