#pragma once
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "model/Project.hpp"

namespace varkoon::wav_exporter {

inline constexpr int sampleRate = 44100;
inline constexpr int chunkFrames = 1024;

struct ExportError {
  enum class Kind { empty, writeFailed };
  Kind kind;
  std::string detail;  // the system's description, for writeFailed

  // "There are no notes to export yet." or the system's description.
  std::string description() const;
};

// A complete 16-bit stereo WAV file holding each mono sample on both channels.
std::string wavData(std::span<const float> mono);

// Renders one pass of the song (loop forced off) and writes it atomically.
std::optional<ExportError> exportProject(const Project& project, const std::filesystem::path& to);

}  // namespace varkoon::wav_exporter
