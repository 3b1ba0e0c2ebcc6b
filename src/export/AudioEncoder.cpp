/*
 * Picks the encoder for an export format and runs it into a temporary file. encodeAudio first
 * refuses a WAV that would be too long, then opens the file, hands the song to the chosen encoder
 * and settles which error to report. The encoders share one SongRenderer that is read forward
 * chunk by chunk, and the file's own error state is checked after they return.
 */
#include "export/AudioEncoder.hpp"

#include <vector>

#include "export/WAVExporter.hpp"

namespace varkoon {
namespace {

constexpr size_t pcm16FrameBytes = 4;  // two 16-bit channels
constexpr size_t pcm24FrameBytes = 6;
// "smpl", its size, 36 bytes of fields and one 24-byte loop.
constexpr size_t smplChunkBytes = 68;

// Both WAV writers give the 44-byte header, and a loop its smpl chunk.
std::optional<ExportError> lengthRefusal(const SongRenderer& song, AudioFormat format) {
  // Only the WAV formats are measured here; the others pass.
  if (format != AudioFormat::wav16 && format != AudioFormat::wav24) return std::nullopt;
  const size_t frameBytes = format == AudioFormat::wav24 ? pcm24FrameBytes : pcm16FrameBytes;
  // With a loop this makes 44 + 68 = 112 bytes beside the samples, without one 44.
  const size_t otherBytes = wav_exporter::headerSize + (song.loopLength() ? smplChunkBytes : 0);
  return wav_exporter::lengthRefusal(static_cast<double>(song.frames()), frameBytes, otherBytes);
}

// The plain exporter's file, written as it renders.
std::optional<ExportError> encodePcm16Wav(SongRenderer& song, const FrameProgress& progress, AtomicFile& file) {
  // The header states the full frame count before anything is rendered, so the renderer has to
  // deliver exactly that many frames.
  const std::string head = wav_exporter::header(song.frames());
  file.write(head.data(), head.size());
  std::vector<float> chunk(wav_exporter::chunkFrames);
  std::vector<char> bytes(chunk.size() * pcm16FrameBytes);
  // The buffer has one sample per frame, and n frames become n * 4 bytes; the last chunk may be
  // shorter. A write error only ends the loop, as encodeAudio reads it from the file afterwards.
  for (size_t n; !file.error() && (n = song.next(chunk)) > 0;) {
    wav_exporter::encode(std::span(chunk).first(n), bytes.data());
    file.write(bytes.data(), n * pcm16FrameBytes);
    // An empty callback means no progress is reported and the export cannot be cancelled here.
    if (progress && !progress(song.framesDone())) return ExportError{ExportError::Kind::cancelled, {}};
  }
  return std::nullopt;
}

std::optional<ExportError> encode(SongRenderer& song, AudioFormat format, const FrameProgress& progress,
                                  const std::filesystem::path& to, std::unique_ptr<AtomicFile>& file) {
  // A 16-bit WAV with a loop goes to encodeWithSndfile below instead, since the plain writer adds
  // no smpl chunk.
  if (format == AudioFormat::wav16 && !song.loopLength()) return encodePcm16Wav(song, progress, *file);
  if (format == AudioFormat::ogg) return encodeVorbis(song, progress, *file);
  if (auto error = encodeWithSndfile(song, format, progress, *file)) return error;
  // The comments are added once the audio is written, and not to a file whose writing failed. This
  // step may replace `file`, hence the reference to the pointer.
  if (format == AudioFormat::flac && song.loopLength() && !file->error())
    if (auto error = addFlacLoopComments(file, to, song.loopStart(), *song.loopLength()))
      return ExportError{ExportError::Kind::failed, *error};
  return std::nullopt;
}

}  // namespace

std::optional<ExportError> encodeAudio(SongRenderer& song, AudioFormat format, const FrameProgress& progress,
                                       const std::filesystem::path& to, std::unique_ptr<AtomicFile>& file) {
  // Comes before the open, so a refusal leaves `file` as the caller passed it.
  if (auto refusal = lengthRefusal(song, format)) return refusal;
  auto opened = AtomicFile::open(to);
  if (!opened) return ExportError{ExportError::Kind::failed, opened.error()};
  file = std::move(opened).value();
  auto error = encode(song, format, progress, to, file);
  // A failed write is the real reason whatever the encoder made of it.
  if (file->error() && (!error || error->kind != ExportError::Kind::cancelled))
    return ExportError{ExportError::Kind::failed, *file->error()};
  // A cancelled export stays cancelled even when a write failed as well.
  return error;
}

}  // namespace varkoon
