#pragma once
// Reading back what an editor process wrote: its documents and the autosave
// file in the data folder of its sandbox (see EditorEnvironment.hpp).
#include <cstddef>
#include <filesystem>
#include <optional>
#include <utility>

#include "files/FileRead.hpp"
#include "document/ProjectStore.hpp"

namespace varkoon::testkit {

inline std::filesystem::path autosaveIn(const std::filesystem::path& sandbox) {
  return sandbox / "data" / "Varkoon" / "Autosave.varkoon";
}

// The song in `file`, or nothing if it is missing or does not decode.
inline std::optional<Project> savedSong(const std::filesystem::path& file) {
  const auto bytes = readWholeFile(file);
  if (!bytes) return std::nullopt;
  auto project = project_store::decode(bytes.value());
  if (!project) return std::nullopt;
  return std::move(project).value();
}

// The notes in the first pattern of `channel`; zero for a file that does not read.
inline size_t notesInChannel(const std::filesystem::path& file, size_t channel) {
  const auto song = savedSong(file);
  return song ? song->channels[channel].pattern(0).notes.size() : 0;
}

// The notes in the first pattern of every channel together.
inline size_t notesIn(const std::filesystem::path& file) {
  const auto song = savedSong(file);
  if (!song) return 0;
  size_t notes = 0;
  for (const auto& channel : song->channels) notes += channel.pattern(0).notes.size();
  return notes;
}

}  // namespace varkoon::testkit
