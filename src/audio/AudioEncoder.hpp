#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "audio/ExportError.hpp"
#include "audio/ExportSettings.hpp"
#include "audio/SongRenderer.hpp"

namespace varkoon {

// Told after each chunk how many of the file's frames are done; returning
// false stops the export.
using FrameProgress = std::function<bool(size_t framesDone)>;

// Renders the whole plan and encodes it as a 44100 Hz stereo file of the
// given format (both channels the same), with loop points when the renderer
// has a loop length: a WAV `smpl` loop from the loop start to the last frame,
// or the LOOPSTART / LOOPLENGTH comments in FLAC and Ogg. A 16-bit WAV without
// loop points is the plain exporter's own file, byte for byte.
std::optional<ExportError> encodeAudio(SongRenderer& song, AudioFormat format, const FrameProgress& progress,
                                       std::string& bytes);

// The encoders behind encodeAudio, one file each.
std::optional<ExportError> encodeWithSndfile(SongRenderer& song, AudioFormat format, const FrameProgress& progress,
                                             std::string& bytes);
std::optional<ExportError> encodeVorbis(SongRenderer& song, const FrameProgress& progress, std::string& bytes);
// Adds or replaces LOOPSTART and LOOPLENGTH in a FLAC file's comments.
std::optional<std::string> addFlacLoopComments(std::string& flac, size_t loopStart, size_t loopLength);

}  // namespace varkoon
