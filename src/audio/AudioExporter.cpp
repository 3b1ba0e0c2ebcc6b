/*
 * Renders a project to one audio file, or to one per audible channel when stems are asked for. The
 * project is first split into parts, then each part is rendered and encoded into memory, and only
 * when all have succeeded are they written out. An encoding error therefore returns before any
 * target path is touched.
 */
#include "audio/AudioExporter.hpp"

#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

#include "audio/AudioEncoder.hpp"
#include "audio/SongRenderer.hpp"
#include "model/AtomicWrite.hpp"

namespace varkoon::audio_exporter {
namespace {

struct Part {
  std::filesystem::path path;
  Project song;  // the whole song, or one channel of it with the others muted
};

// With target song.wav, a channel whose id is x becomes song-x.wav in the same folder. Muted or
// empty channels get no part.
std::vector<Part> partsOf(const Project& project, const ExportSettings& settings, const std::filesystem::path& to) {
  if (!settings.stems) return {{to, project}};
  std::vector<Part> parts;
  for (size_t i = 0; i < project.channels.size(); ++i) {
    const Channel& channel = project.channels[i];
    if (channel.notes.empty() || channel.muted) continue;
    Project alone = project;
    // This also unmutes channel i, and the others stay in the project, only muted.
    for (size_t j = 0; j < alone.channels.size(); ++j) alone.channels[j].muted = j != i;
    const std::string name = to.stem().string() + "-" + std::string(channel.id()) + to.extension().string();
    parts.push_back({to.parent_path() / name, std::move(alone)});
  }
  return parts;
}

// Needs files[i] to hold the encoded bytes of parts[i]. When a write fails, the parts written
// before it are removed, and errors from that removal are dropped so the write's own error is
// returned.
std::optional<ExportError> writeAll(const std::vector<Part>& parts, const std::vector<std::string>& files) {
  for (size_t i = 0; i < parts.size(); ++i) {
    if (auto error = atomicWrite(parts[i].path, files[i])) {
      for (size_t j = 0; j < i; ++j) {
        std::error_code ignored;
        std::filesystem::remove(parts[j].path, ignored);
      }
      return ExportError{ExportError::Kind::failed, std::move(*error)};
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<ExportError> exportAudio(const Project& project, const ExportSettings& settings,
                                       const std::filesystem::path& to, const Progress& progress) {
  if (!project.hasNotes()) return ExportError{ExportError::Kind::empty, {}};
  // The same test as in partsOf(), so past this point a stem export has at least one part.
  const bool heard = std::ranges::any_of(project.channels, [](const Channel& c) { return !c.muted && !c.notes.empty(); });
  if (!heard) return ExportError{settings.stems ? ExportError::Kind::noStems : ExportError::Kind::silent, {}};
  const std::vector<Part> parts = partsOf(project, settings, to);
  std::vector<std::string> files(parts.size());
  for (size_t i = 0; i < parts.size(); ++i) {
    SongRenderer song(renderPlan(parts[i].song, settings));
    // Counts each part as long as the current one: halfway through the second of four, progress is
    // (1 + 0.5) / 4 = 0.375.
    const double total = static_cast<double>(song.frames()) * static_cast<double>(parts.size());
    const double before = static_cast<double>(song.frames()) * static_cast<double>(i);
    const FrameProgress frames = [&](size_t done) {
      return !progress || progress(total > 0 ? (before + static_cast<double>(done)) / total : 1.0);
    };
    if (auto error = encodeAudio(song, settings.format, frames, files[i])) return error;
  }
  return writeAll(parts, files);
}

}  // namespace varkoon::audio_exporter
