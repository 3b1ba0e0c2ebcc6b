#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "export/ExportError.hpp"
#include "model/Project.hpp"

namespace varkoon {
struct CompiledSong;
}

namespace varkoon::wav_exporter {

inline constexpr int sampleRate = 44100;
inline constexpr int chunkFrames = 1024;

inline constexpr size_t headerSize = 44;

// `ticks` of the compiled song in frames at `sampleRate`, exactly; files hold it
// rounded half away from zero. Every export measures its passes with this.
double tickFrames(const CompiledSong& compiled, int64_t ticks);
// One whole pass of the compiled song, tickFrames(compiled, compiled.totalTicks).
double passFrames(const CompiledSong& compiled);

// The file built chunk by chunk: the header for `frames` frames, then each
// chunk's samples encoded after it, 4 bytes a frame.
std::string header(size_t frames);
void encode(std::span<const float> mono, char* out);

// A WAV file's RIFF sizes are 32-bit: nothing when `frames` frames of
// `bytesPerFrame` bytes, with `otherBytes` of header and other chunks, fit
// one, else the refusal that says how long a file fits.
std::optional<ExportError> lengthRefusal(double frames, size_t bytesPerFrame, size_t otherBytes);

// The 16-bit value of a sample. Symmetric: -1 gives -32767, never -32768.
int16_t pcm16(float x);

// Renders one pass of the song (loop forced off) and writes it atomically,
// chunk by chunk, after removing what a killed export left beside `to`.
std::optional<ExportError> exportProject(const Project& project, const std::filesystem::path& to);

}  // namespace varkoon::wav_exporter
