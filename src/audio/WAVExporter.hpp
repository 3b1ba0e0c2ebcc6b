#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "audio/ExportError.hpp"
#include "model/Project.hpp"

namespace varkoon {
struct RenderPattern;
}

namespace varkoon::wav_exporter {

inline constexpr int sampleRate = 44100;
inline constexpr int chunkFrames = 1024;

inline constexpr size_t headerSize = 44;

// One pass of the pattern in frames at `sampleRate`, exactly; files hold it
// rounded half away from zero. Every export measures a pass with this.
double passFrames(const RenderPattern& pattern);

// A 16-bit stereo WAV file holding each mono sample on both channels, built
// chunk by chunk: the header and `frames` silent frames, then each chunk's
// samples encoded into their place after the header.
std::string emptyFile(size_t frames);
void encode(std::span<const float> mono, char* out);

// The 16-bit value of a sample. Symmetric: -1 gives -32767, never -32768.
int16_t pcm16(float x);

// Renders one pass of the song (loop forced off) and writes it atomically.
std::optional<ExportError> exportProject(const Project& project, const std::filesystem::path& to);

}  // namespace varkoon::wav_exporter
