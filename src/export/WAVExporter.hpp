#pragma once
#include <cstddef>
#include <cstdint>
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

inline constexpr size_t headerSize = 44;

// A complete 16-bit stereo WAV file holding each mono sample on both channels.
std::string wavData(std::span<const float> mono);

// The same file built chunk by chunk: the header for `frames` frames, then
// each chunk's samples encoded after it, 4 bytes a frame.
std::string header(size_t frames);
void encode(std::span<const float> mono, char* out);

// The 16-bit value of a sample. Symmetric: -1 gives -32767, never -32768.
int16_t pcm16(float x);

// Renders one pass of the song (loop forced off) and writes it atomically,
// chunk by chunk.
std::optional<ExportError> exportProject(const Project& project, const std::filesystem::path& to);

}  // namespace varkoon::wav_exporter
