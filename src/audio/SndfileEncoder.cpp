// WAV 16-bit with loop points, WAV 24-bit, FLAC and MP3 through libsndfile, encoded
// into memory.
#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "audio/AudioEncoder.hpp"
#include "audio/MemoryFile.hpp"
#include "audio/WAVExporter.hpp"

namespace varkoon {
namespace {

// The user pointer is the MemoryFile given to sf_open_virtual, which must therefore outlive the
// SNDFILE.
MemoryFile& fileOf(void* user) { return *static_cast<MemoryFile*>(user); }

// Lets libsndfile treat a MemoryFile as a file. The lambdas capture nothing, as they must to
// convert to plain C function pointers, so all state comes through the user pointer.
SF_VIRTUAL_IO memoryIo() {
  SF_VIRTUAL_IO io{};
  io.get_filelen = [](void* user) { return static_cast<sf_count_t>(fileOf(user).bytes.size()); };
  io.seek = [](sf_count_t offset, int whence, void* user) {
    MemoryFile& file = fileOf(user);
    // Reports the new absolute position on success, and -1 when the seek is refused.
    return file.seek(offset, whence) ? static_cast<sf_count_t>(file.position) : sf_count_t{-1};
  };
  io.read = [](void* into, sf_count_t count, void* user) {
    return static_cast<sf_count_t>(fileOf(user).read(into, static_cast<size_t>(count)));
  };
  io.write = [](const void* from, sf_count_t count, void* user) {
    return static_cast<sf_count_t>(fileOf(user).write(from, static_cast<size_t>(count)));
  };
  io.tell = [](void* user) { return static_cast<sf_count_t>(fileOf(user).position); };
  return io;
}

int sndfileFormat(AudioFormat format) {
  switch (format) {
    case AudioFormat::wav16: return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    case AudioFormat::wav24: return SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    case AudioFormat::flac: return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    case AudioFormat::mp3: return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    case AudioFormat::ogg: break;
  }
  // Zero names no format; ogg ends up here because this encoder does not handle it.
  return 0;
}

// Full-scale 32-bit words, which libsndfile cuts down to the file's depth
// without rounding: the 16-bit samples are the plain WAV's own.
int32_t sampleWord(float x, AudioFormat format) {
  if (format == AudioFormat::wav24) {
    // Scales to 24 bits and drops the fraction: 0.5 gives 4194303.5, so 4194303. Multiplying by
    // 256 moves it to the top of the 32-bit word, and even full scale, 8388607, still fits.
    const float v = x >= 1.0f ? 8388607.0f : std::max(x, -1.0f) * 8388607.0f;
    return static_cast<int32_t>(v) * 256;
  }
  // Puts the 16-bit sample in the upper half of the word: 16384 becomes 1073741824.
  return static_cast<int32_t>(wav_exporter::pcm16(x)) * 65536;
}

// The message is copied into the error while the handle is still open. A null file asks libsndfile
// for its global error, as when opening failed and there is no handle.
ExportError failure(SNDFILE* file, const char* what) {
  return ExportError{ExportError::Kind::failed, std::string(what) + ": " + sf_strerror(file)};
}

// Closes the handle on every early return of encodeWithSndfile.
struct Closer {
  void operator()(SNDFILE* file) const { sf_close(file); }
};

// V2, LAME's variable bit rate at quality 2: libsndfile maps its compression
// level 0–1 onto LAME's quality 0–9.
std::optional<ExportError> chooseMp3Quality(SNDFILE* file) {
  int mode = SF_BITRATE_MODE_VARIABLE;
  double level = 0.2;
  sf_command(file, SFC_SET_BITRATE_MODE, &mode, sizeof mode);  // reports false even when it works
  // The mode is read back because the result of setting it tells nothing.
  if (sf_command(file, SFC_GET_BITRATE_MODE, nullptr, 0) != SF_BITRATE_MODE_VARIABLE ||
      sf_command(file, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level) != SF_TRUE)
    return failure(file, "Could not set the MP3 quality");
  return std::nullopt;
}

// One forward loop from the loop start to the last frame. libsndfile stores a
// loop's end exclusive and writes it as end - 1, so the chunk reads the last
// frame as the end.
std::optional<ExportError> addLoop(SNDFILE* file, size_t loopStart, size_t loopLength) {
  // Zeroed first, so the lowest key and velocity are 0 and the ranges below cover all of 0 to 127.
  SF_INSTRUMENT instrument{};
  instrument.basenote = 60;
  instrument.key_hi = 127;
  instrument.velocity_hi = 127;
  instrument.loop_count = 1;
  instrument.loops[0].mode = SF_LOOP_FORWARD;
  instrument.loops[0].start = static_cast<unsigned>(loopStart);
  // With a loop start of 44100 and a length of 88200 this is 132300, and the file holds 132299.
  instrument.loops[0].end = static_cast<unsigned>(loopStart + loopLength);
  instrument.loops[0].count = 0;  // forever
  if (sf_command(file, SFC_SET_INSTRUMENT, &instrument, sizeof instrument) != SF_TRUE)
    return failure(file, "Could not add the loop points");
  return std::nullopt;
}

// Pulls the song chunk by chunk until next returns 0, converting each sample to the word type that
// the given write function takes.
template <class Word, class Convert>
std::optional<ExportError> writeFrames(SongRenderer& song, SNDFILE* file, const FrameProgress& progress,
                                       sf_count_t (*write)(SNDFILE*, const Word*, sf_count_t), Convert convert) {
  std::vector<float> chunk(wav_exporter::chunkFrames);
  std::vector<Word> frames(2 * chunk.size());
  for (size_t n; (n = song.next(chunk)) > 0;) {
    // The song is mono; each sample goes to both left and right.
    for (size_t i = 0; i < n; ++i) frames[2 * i] = frames[2 * i + 1] = convert(chunk[i]);
    // The writef functions count frames, not words, so n stands for 2 * n values. A short count is
    // an error.
    if (write(file, frames.data(), static_cast<sf_count_t>(n)) != static_cast<sf_count_t>(n))
      return failure(file, "Could not encode the audio");
    // Asked after the chunk is written, so cancelling takes effect between chunks. An empty
    // progress function never cancels.
    if (progress && !progress(song.framesDone())) return ExportError{ExportError::Kind::cancelled, {}};
  }
  return std::nullopt;
}

}  // namespace

std::optional<ExportError> encodeWithSndfile(SongRenderer& song, AudioFormat format, const FrameProgress& progress,
                                             std::string& bytes) {
  // Declared before the file handle so that it is destroyed after it: closing on an early return
  // may still write into this memory.
  MemoryFile memory;
  SF_VIRTUAL_IO io = memoryIo();
  SF_INFO info{};
  info.samplerate = wav_exporter::sampleRate;
  info.channels = 2;
  info.format = sndfileFormat(format);
  std::unique_ptr<SNDFILE, Closer> file(sf_open_virtual(&io, SFM_WRITE, &info, &memory));
  if (!file) return failure(nullptr, "Could not start the encoder");
  // Quality and loop points are set before the first frame is written.
  if (format == AudioFormat::mp3)
    if (auto error = chooseMp3Quality(file.get())) return error;
  // Only the WAV formats get loop points; FLAC and MP3 are written without them.
  if (song.loopLength() && (format == AudioFormat::wav16 || format == AudioFormat::wav24))
    if (auto error = addLoop(file.get(), song.loopStart(), *song.loopLength())) return error;
  // MP3 takes the float samples as they are, while the PCM formats get words already cut to their
  // depth by sampleWord.
  auto error = format == AudioFormat::mp3
                   ? writeFrames<float>(song, file.get(), progress, sf_writef_float, [](float x) { return x; })
                   : writeFrames<int>(song, file.get(), progress, sf_writef_int,
                                      [format](float x) { return sampleWord(x, format); });
  if (error) return error;
  // Closed by hand rather than by Closer, because closing completes the file and its result must
  // be checked. The handle is gone afterwards, hence the null.
  if (sf_close(file.release()) != 0) return failure(nullptr, "Could not finish the file");
  // Reached only on success, so a failed or cancelled encode leaves the caller's bytes untouched.
  bytes = std::move(memory.bytes);
  return std::nullopt;
}

}  // namespace varkoon
