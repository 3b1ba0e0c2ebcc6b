#pragma once
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "export/ExportError.hpp"
#include "export/ExportSettings.hpp"
#include "export/SongRenderer.hpp"
#include "files/AtomicWrite.hpp"

namespace varkoon {

// Told after each chunk how many of the file's frames are done; returning
// false stops the export.
using FrameProgress = std::function<bool(size_t framesDone)>;

// Renders the whole plan and encodes it as a 44100 Hz stereo file of the
// given format (both channels the same), with loop points when the renderer
// has a loop length: a WAV `smpl` loop from the loop start to the last frame,
// or the LOOPSTART / LOOPLENGTH comments in FLAC and Ogg. A 16-bit WAV without
// loop points is the plain exporter's own file, byte for byte.
// A WAV too long for its 32-bit sizes is refused before anything is written.
// The file is streamed chunk by chunk into a temporary file for `to`, which
// is handed back uncommitted in `file`.
std::optional<ExportError> encodeAudio(SongRenderer& song, AudioFormat format, const FrameProgress& progress,
                                       const std::filesystem::path& to, std::unique_ptr<AtomicFile>& file);

// The encoders behind encodeAudio, one file each.
std::optional<ExportError> encodeWithSndfile(SongRenderer& song, AudioFormat format, const FrameProgress& progress,
                                             AtomicFile& file);
std::optional<ExportError> encodeVorbis(SongRenderer& song, const FrameProgress& progress, AtomicFile& file);
// Adds or replaces LOOPSTART and LOOPLENGTH in a FLAC file's comments; when
// they do not fit the file's padding, `flac` is replaced by a new temporary
// file for `to`.
std::optional<std::string> addFlacLoopComments(std::unique_ptr<AtomicFile>& flac, const std::filesystem::path& to,
                                               size_t loopStart, size_t loopLength);

}  // namespace varkoon
