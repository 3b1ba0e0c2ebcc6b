// Ogg Vorbis through libvorbisenc rather than libsndfile, which cannot write
// comment keys of its own choosing (the loop points).
#include <vorbis/vorbisenc.h>

#include <string>
#include <vector>

#include "audio/AudioEncoder.hpp"
#include "audio/WAVExporter.hpp"

namespace varkoon {
namespace {

constexpr float quality = 0.6f;  // quality 6 on Vorbis' 0–10 scale
constexpr int serialNumber = 0x566B6F6E;

// libvorbis and libogg state, set up and torn down in their documented order.
class VorbisStream {
 public:
  // Only the info and comment structs are ready after this; start() sets up the rest and must
  // succeed before write() is called.
  VorbisStream() {
    vorbis_info_init(&info_);
    vorbis_comment_init(&comments_);
  }
  // Tears down in the reverse order of setup. The stream, block and analysis state are cleared
  // only if start() got as far as initialising them, while the other two always exist.
  ~VorbisStream() {
    if (started_) {
      ogg_stream_clear(&stream_);
      vorbis_block_clear(&block_);
      vorbis_dsp_clear(&dsp_);
    }
    vorbis_comment_clear(&comments_);
    vorbis_info_clear(&info_);
  }
  // The library's structs hold pointers to one another, such as the analysis state to its info, so
  // a copy would point into the original.
  VorbisStream(const VorbisStream&) = delete;
  VorbisStream& operator=(const VorbisStream&) = delete;

  bool start(size_t loopStart, const std::optional<size_t>& loopLength) {
    if (vorbis_encode_init_vbr(&info_, 2, wav_exporter::sampleRate, quality) != 0) return false;
    if (loopLength) {
      // The tags have to be added before the header packets are built below, since the comment
      // header is written from them. Without a loop length neither tag appears.
      vorbis_comment_add_tag(&comments_, "LOOPSTART", std::to_string(loopStart).c_str());
      vorbis_comment_add_tag(&comments_, "LOOPLENGTH", std::to_string(*loopLength).c_str());
    }
    if (vorbis_analysis_init(&dsp_, &info_) != 0) return false;
    vorbis_block_init(&dsp_, &block_);
    ogg_stream_init(&stream_, serialNumber);
    started_ = true;
    ogg_packet identity, comment, codebooks;
    // Vorbis expects these three headers in this order, ahead of any audio packet.
    vorbis_analysis_headerout(&dsp_, &comments_, &identity, &comment, &codebooks);
    ogg_stream_packetin(&stream_, &identity);
    ogg_stream_packetin(&stream_, &comment);
    ogg_stream_packetin(&stream_, &codebooks);
    // The audio starts on a page of its own, as the Vorbis format requires.
    ogg_page page;
    while (ogg_stream_flush(&stream_, &page) != 0) append(page);
    return true;
  }

  // An empty chunk ends the stream.
  void write(std::span<const float> mono) {
    if (!mono.empty()) {
      // The library lends one buffer per channel with room for the requested frames. The mono
      // samples go into both, because the encoder was set up for two channels.
      float** buffer = vorbis_analysis_buffer(&dsp_, static_cast<int>(mono.size()));
      std::copy(mono.begin(), mono.end(), buffer[0]);
      std::copy(mono.begin(), mono.end(), buffer[1]);
    }
    // A count of 0 is how libvorbis is told that the input has ended, so the last blocks come out
    // in the drain that follows.
    vorbis_analysis_wrote(&dsp_, static_cast<int>(mono.size()));
    drain();
  }

  std::string bytes;

 private:
  // Moves whatever is ready through the encoder: blocks of samples are analysed, the bitrate
  // manager turns them into packets, and the packets are gathered into pages. A short chunk may
  // yield nothing yet; its samples wait inside the library for later calls.
  void drain() {
    ogg_packet packet;
    ogg_page page;
    while (vorbis_analysis_blockout(&dsp_, &block_) == 1) {
      vorbis_analysis(&block_, nullptr);
      vorbis_bitrate_addblock(&block_);
      while (vorbis_bitrate_flushpacket(&dsp_, &packet) == 1) {
        ogg_stream_packetin(&stream_, &packet);
        while (ogg_stream_pageout(&stream_, &page) != 0) append(page);
      }
    }
  }

  // The header and body of a page sit in separate buffers owned by the stream, so both are copied
  // out before the next page is asked for.
  void append(const ogg_page& page) {
    bytes.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
    bytes.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
  }

  vorbis_info info_;
  vorbis_comment comments_;
  vorbis_dsp_state dsp_;
  vorbis_block block_;
  ogg_stream_state stream_;
  bool started_ = false;
};

}  // namespace

// Encodes the whole song in memory, chunk by chunk. The caller's `bytes` are replaced only on
// success; a failed start or a cancelled run leaves them as they were.
std::optional<ExportError> encodeVorbis(SongRenderer& song, const FrameProgress& progress, std::string& bytes) {
  VorbisStream stream;
  if (!stream.start(song.loopStart(), song.loopLength()))
    return ExportError{ExportError::Kind::failed, "Could not start the Ogg Vorbis encoder."};
  std::vector<float> chunk(wav_exporter::chunkFrames);
  for (size_t n; (n = song.next(chunk)) > 0;) {
    stream.write(std::span(chunk).first(n));
    // Asked after each chunk, so a cancel takes effect within 1024 frames, about 23 ms of audio at
    // 44100 Hz. Without a callback the run cannot be cancelled.
    if (progress && !progress(song.framesDone())) return ExportError{ExportError::Kind::cancelled, {}};
  }
  // Ends the stream and collects its last pages, so it has to come before the bytes are moved out.
  stream.write({});
  bytes = std::move(stream.bytes);
  return std::nullopt;
}

}  // namespace varkoon
