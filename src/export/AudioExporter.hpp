#pragma once
#include <filesystem>
#include <optional>
#include <vector>

#include "export/ExportError.hpp"
#include "export/ExportProgress.hpp"
#include "export/ExportSettings.hpp"
#include "model/Project.hpp"

namespace varkoon::audio_exporter {

// Told after each rendered chunk.
using Progress = ExportProgress;

// Renders and writes the song as the settings ask, on the calling thread:
// to `to` itself, or with stems to one file per channel that has notes and
// is not muted, named after `to` (song.wav gives song-pulse1.wav,
// song-wave.wav …).
// Each file is rendered and encoded block by block into its temporary file
// (memory does not grow with the song) and put in place only once every file
// is encoded and synced beside its target: a cancelled or failed export
// leaves nothing new behind and every older file as it was. The settled
// temporary files an earlier, killed export left beside these files go first.
// The plain one-pass 16-bit WAV is byte for byte the file of
// wav_exporter::exportProject.
std::optional<ExportError> exportAudio(const Project& project, const ExportSettings& settings,
                                       const std::filesystem::path& to, const Progress& progress = {});

// The files exportAudio writes for these arguments, in the order it writes them.
std::vector<std::filesystem::path> outputPaths(const Project& project, const ExportSettings& settings,
                                               const std::filesystem::path& to);

}  // namespace varkoon::audio_exporter
