/*
 * Turns a project into one mixed audio file or a set of per-channel stems. exportAudio first
 * refuses a song that would give no sound, then splits it into parts, renders and encodes each in
 * turn, and keeps the results in a list until commitAll puts them in place together. An early
 * return therefore happens before any target is replaced. outputPaths and partsOf share hasStem,
 * stemPath and channel order, so a change to one must be made to the other.
 */
#include "export/AudioExporter.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "export/AudioEncoder.hpp"
#include "export/SongRenderer.hpp"
#include "files/AtomicWrite.hpp"
#include "files/LeftoverTemporaries.hpp"

namespace varkoon::audio_exporter {
namespace {

struct Part {
  std::filesystem::path path;
  Project project;  // the whole song, or one channel of it with the others muted
};

// Both conditions matter: a muted channel gets no stem even when it has notes.
bool hasStem(const Project& project, size_t channel) {
  return project.channelHasNotes(channel) && !project.channels[channel].muted;
}

// The id goes before the last extension only: my.song.wav with id wave gives my.song-wave.wav.
std::filesystem::path stemPath(const std::filesystem::path& to, const Channel& channel) {
  return to.parent_path() / (to.stem().string() + "-" + std::string(channel.id()) + to.extension().string());
}

std::vector<Part> partsOf(const Project& project, const ExportSettings& settings, const std::filesystem::path& to) {
  // The mix keeps the project's own mutes.
  if (!settings.stems) return {{to, project}};
  std::vector<Part> parts;
  for (size_t i = 0; i < project.channels.size(); ++i) {
    if (!hasStem(project, i)) continue;
    Project alone = project;
    // Channel i was already unmuted, or hasStem would have skipped it.
    for (size_t j = 0; j < alone.channels.size(); ++j) alone.channels[j].muted = j != i;
    parts.push_back({stemPath(to, project.channels[i]), std::move(alone)});
  }
  return parts;
}

// What an export killed before its commit left beside any file an export
// of this song to `to` may write, stems of every channel included.
void removeLeftovers(const Project& project, const std::filesystem::path& to) {
  removeLeftoverTemporariesOf(to);
  for (const Channel& channel : project.channels) removeLeftoverTemporariesOf(stemPath(to, channel));
}

using Files = std::vector<std::unique_ptr<AtomicFile>>;

// Every file is complete beside its target before the first one replaces an
// older file, so a failure anywhere leaves all the older files as they were.
std::optional<ExportError> commitAll(Files& files) {
  AtomicWriteSet set;
  for (auto& file : files)
    if (auto error = set.stage(std::move(file))) return ExportError{ExportError::Kind::failed, std::move(*error)};
  if (auto error = set.commit()) return ExportError{ExportError::Kind::failed, std::move(*error)};
  return std::nullopt;
}

}  // namespace

std::vector<std::filesystem::path> outputPaths(const Project& project, const ExportSettings& settings,
                                               const std::filesystem::path& to) {
  if (!settings.stems) return {to};
  std::vector<std::filesystem::path> paths;
  for (size_t i = 0; i < project.channels.size(); ++i)
    if (hasStem(project, i)) paths.push_back(stemPath(to, project.channels[i]));
  return paths;
}

std::optional<ExportError> exportAudio(const Project& project, const ExportSettings& settings,
                                       const std::filesystem::path& to, const Progress& progress) {
  if (!project.hasNotes()) return ExportError{ExportError::Kind::empty, {}};
  bool heard = false;
  // Checked before anything touches the disk, so a refused export removes no leftovers.
  for (size_t i = 0; i < project.channels.size(); ++i) heard = heard || hasStem(project, i);
  if (!heard) return ExportError{settings.stems ? ExportError::Kind::noStems : ExportError::Kind::silent, {}};
  removeLeftovers(project, to);
  const std::vector<Part> parts = partsOf(project, settings, to);
  // One slot per part, in the same order; returning on an error destroys those already filled.
  Files files(parts.size());
  for (size_t i = 0; i < parts.size(); ++i) {
    SongRenderer song(renderPlan(parts[i].project, settings));
    // Counts every part as being as long as this one. With two parts of 1000 frames, 500 frames
    // into the second gives (1000 + 500) / 2000 = 0.75.
    const double total = static_cast<double>(song.frames()) * static_cast<double>(parts.size());
    const double before = static_cast<double>(song.frames()) * static_cast<double>(i);
    const FrameProgress frames = [&](size_t done) {
      // Without a callback the export carries on; a total of zero reports 1.0 instead of dividing
      // by it.
      return !progress || progress(total > 0 ? (before + static_cast<double>(done)) / total : 1.0);
    };
    if (auto error = encodeAudio(song, settings.format, frames, parts[i].path, files[i])) return error;
  }
  return commitAll(files);
}

}  // namespace varkoon::audio_exporter
