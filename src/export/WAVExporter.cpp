/*
 * Exports a project as a 16-bit stereo WAV file holding one mono render in both channels. The
 * project is compiled, its length is measured and checked against the format's limit, and only
 * then is the disk touched. As the frame count is known beforehand, the finished header goes out
 * first and the blocks follow, with no seeking back. Errors of single writes stay in the atomic
 * file until its commit reports them.
 */
#include "export/WAVExporter.hpp"

#include <bit>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/ChipCore.hpp"
#include "audio/CompiledSong.hpp"
#include "files/AtomicWrite.hpp"
#include "files/LeftoverTemporaries.hpp"

namespace varkoon::wav_exporter {
namespace {

constexpr int channelCount = 2;
constexpr int bytesPerFrame = channelCount * 2;

void putU32(char* at, uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<char>((v >> (8 * i)) & 0xFFu);
}

void putU16(char* at, uint16_t v) {
  at[0] = static_cast<char>(v & 0xFFu);
  at[1] = static_cast<char>(v >> 8);
}

// `dataBytes` must leave room for the 36 added to it, or the RIFF size wraps. That size leaves out
// the first 8 of the 44 header bytes: one frame gives 40 here and 4 in the data chunk.
void putHeader(char* at, uint32_t dataBytes) {
  at[0] = 'R', at[1] = 'I', at[2] = 'F', at[3] = 'F';
  putU32(at + 4, 36 + dataBytes);
  at[8] = 'W', at[9] = 'A', at[10] = 'V', at[11] = 'E';
  at[12] = 'f', at[13] = 'm', at[14] = 't', at[15] = ' ';
  putU32(at + 16, 16);
  // Format 1 is uncompressed PCM.
  putU16(at + 20, 1);
  putU16(at + 22, channelCount);
  putU32(at + 24, sampleRate);
  putU32(at + 28, sampleRate * bytesPerFrame);
  putU16(at + 32, bytesPerFrame);
  putU16(at + 34, 16);
  at[36] = 'd', at[37] = 'a', at[38] = 't', at[39] = 'a';
  putU32(at + 40, dataBytes);
}

// "3 h 22 min 45 s", "6 min 5 s", "12 s".
std::string durationText(double frames) {
  const auto seconds = static_cast<long long>(frames / sampleRate);
  // 12165 seconds give 3 h, 202 % 60 = 22 min and 45 s; fractions of a second were dropped above.
  const long long h = seconds / 3600, min = seconds / 60 % 60, s = seconds % 60;
  std::string text;
  if (h > 0) text += std::to_string(h) + " h ";
  if (h > 0 || min > 0) text += std::to_string(min) + " min ";
  return text + std::to_string(s) + " s";
}

// Frames rendered and written at a time: few enough to keep memory flat,
// enough that the system calls cost nothing beside the render (a write per
// 1024 frames made the whole export measurably slower than one write).
constexpr size_t framesPerWrite = 65536;

// Renders and writes block by block, so memory does not grow with the song;
// the same figures as building the whole sample list first.
std::optional<std::string> writeRendered(std::shared_ptr<const CompiledSong> compiled, size_t frames,
                                         const std::filesystem::path& to) {
  auto file = AtomicFile::open(to);
  if (!file) return file.error();
  AtomicFile& out = *file.value();
  ChipCore core(std::move(compiled), sampleRate);
  core.rewind();
  const std::string head = header(frames);
  out.write(head.data(), head.size());
  // Both buffers are allocated once and reused; a shorter last block uses just their first part.
  std::vector<float> chunk(framesPerWrite, 0.0f);
  std::vector<char> bytes(framesPerWrite * bytesPerFrame);
  // 100000 frames go out as 65536 and then 34464. A failed write ends the loop early, and commit()
  // then returns its error without replacing the target.
  for (size_t done = 0; done < frames && !out.error();) {
    const size_t n = std::min(framesPerWrite, frames - done);
    core.render(chunk.data(), static_cast<int>(n));
    encode(std::span(chunk).first(n), bytes.data());
    out.write(bytes.data(), n * bytesPerFrame);
    done += n;
  }
  return out.commit();
}

}  // namespace

// The result keeps its fraction, so callers round once, at the end, rather than per tick.
double tickFrames(const CompiledSong& compiled, int64_t ticks) {
  return musical_time::secondsPerTick(compiled.tempo) * sampleRate * static_cast<double>(ticks);
}

double passFrames(const CompiledSong& compiled) { return tickFrames(compiled, compiled.totalTicks); }

std::optional<ExportError> lengthRefusal(double frames, size_t bytesPerFrame, size_t otherBytes) {
  constexpr double riffLimit = 4294967295.0;
  // With 44 other bytes and 4 a frame, (4294967295 - 44) / 4 rounds down to 1073741812 frames, or
  // 6 h 45 min 47 s.
  const double most = std::floor((riffLimit - static_cast<double>(otherBytes)) / static_cast<double>(bytesPerFrame));
  if (frames >= 0 && frames <= most) return std::nullopt;
  // The bit depth in the message assumes two channels: 4 bytes a frame give 16, 6 give 24.
  return ExportError{ExportError::Kind::failed,
                     "The export lasts " + durationText(frames) + ", longer than a " +
                         std::to_string(bytesPerFrame / channelCount * 8) + "-bit WAV file can hold (4 GB, at most " +
                         durationText(most) + "). Export fewer passes or a shorter song, or choose FLAC."};
}

int16_t pcm16(float x) {
  // Clamps before the cast, since converting a float outside the range of int16_t is undefined.
  // The cast drops the fraction: 0.5 gives 16383.
  const float v = x >= 1.0f ? 32767.0f : std::max(x, -1.0f) * 32767.0f;
  return static_cast<int16_t>(v);
}

// `out` needs room for 4 bytes per sample of `mono`.
void encode(std::span<const float> mono, char* out) {
  for (const float x : mono) {
    // Both channels as one little-endian word.
    const auto v = static_cast<uint32_t>(static_cast<uint16_t>(pcm16(x)));
    // The value went through uint16_t first, so a negative sample does not spread its sign into
    // the upper half: -2 is FFFE and gives FFFEFFFE.
    const uint32_t frame = v | v << 16;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(out, &frame, sizeof frame);
    } else {
      putU32(out, frame);
    }
    out += bytesPerFrame;
  }
}

// The byte count is cut to 32 bits, so `frames` must have passed lengthRefusal first.
std::string header(size_t frames) {
  std::string bytes(headerSize, '\0');
  putHeader(bytes.data(), static_cast<uint32_t>(frames * bytesPerFrame));
  return bytes;
}

std::optional<ExportError> exportProject(const Project& project, const std::filesystem::path& to) {
  if (!project.hasNotes()) return ExportError{ExportError::Kind::empty, {}};
  // Works on a copy, so the caller's project keeps its loop setting.
  Project once = project;
  once.loop = false;
  auto compiled = std::make_shared<const CompiledSong>(std::move(once));
  // Rounded half away from zero.
  const double frames = std::round(passFrames(*compiled));
  // Must come before the write: it keeps the header's 32-bit sizes from wrapping, and a refused
  // export leaves the folder as it was.
  if (auto refusal = lengthRefusal(frames, bytesPerFrame, headerSize)) return refusal;
  removeLeftoverTemporariesOf(to);
  if (auto error = writeRendered(std::move(compiled), static_cast<size_t>(frames), to))
    return ExportError{ExportError::Kind::failed, std::move(*error)};
  return std::nullopt;
}

}  // namespace varkoon::wav_exporter
