/*
 * Picks an encoder by format and loop points, and holds the one for 16-bit WAV without a loop.
 * That encoder pulls chunks from the renderer into a buffer already sized for the whole song; FLAC
 * with a loop gets its comments in a second pass over the encoded bytes.
 */
#include "audio/AudioEncoder.hpp"

#include <vector>

#include "audio/WAVExporter.hpp"

namespace varkoon {
namespace {

constexpr size_t pcm16FrameBytes = 4;  // two 16-bit channels

// The plain exporter's writer: the header is sized up front and each chunk
// is encoded straight into its place.
std::optional<ExportError> encodePcm16Wav(SongRenderer& song, const FrameProgress& progress, std::string& bytes) {
  bytes = wav_exporter::emptyFile(song.frames());
  std::vector<float> chunk(wav_exporter::chunkFrames);
  for (size_t n; (n = song.next(chunk)) > 0;) {
    // framesDone() already counts this chunk, so n is taken off to find its start: with 3000
    // frames done and n at 1000, it goes 2000 * 4 = 8000 bytes past the header.
    wav_exporter::encode(std::span(chunk).first(n),
                         bytes.data() + wav_exporter::headerSize + (song.framesDone() - n) * pcm16FrameBytes);
    if (progress && !progress(song.framesDone())) return ExportError{ExportError::Kind::cancelled, {}};
  }
  return std::nullopt;
}

}  // namespace

std::optional<ExportError> encodeAudio(SongRenderer& song, AudioFormat format, const FrameProgress& progress,
                                       std::string& bytes) {
  if (format == AudioFormat::wav16 && !song.loopLength()) return encodePcm16Wav(song, progress, bytes);
  if (format == AudioFormat::ogg) return encodeVorbis(song, progress, bytes);
  if (auto error = encodeWithSndfile(song, format, progress, bytes)) return error;
  if (format == AudioFormat::flac && song.loopLength())
    if (auto error = addFlacLoopComments(bytes, song.loopStart(), *song.loopLength())) return ExportError{ExportError::Kind::failed, *error};
  return std::nullopt;
}

}  // namespace varkoon
