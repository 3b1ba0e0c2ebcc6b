#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "audio/ChipCore.hpp"
#include "export/ExportSettings.hpp"
#include "audio/CompiledSong.hpp"
#include "model/Project.hpp"

namespace varkoon {

// What one audio export renders: the compiled song, the intro kept as it first
// plays, the frames dropped after it, the file's length, and the fade-out at
// its end.
struct RenderPlan {
  std::shared_ptr<const CompiledSong> compiled;
  size_t intro = 0;   // the file's first frames, before anything is dropped
  size_t leadIn = 0;  // dropped after the intro
  size_t frames = 0;
  size_t fadeFrames = 0;  // the last frames of the file, faded linearly to zero
  std::optional<size_t> loopLength;  // a seamless loop: the file loops from `intro` to its end
};

// One pass: the whole song once, loop off, as the plain WAV export renders it.
// Seamless loop: the intro (the slots before the loop start) once, then one
// pass of the loop section as it sounds from its second pass on (its first
// pass is rendered and dropped, so the tails that ring past the loop end are
// already at its start); a song whose loop is off gets one pass.
// Loops and fade: the intro, `passes` passes of the loop section, then the
// song plays on under a linear fade-out of `fadeSeconds`, and the file ends
// where the fade ends. Out-of-range passes and fade times are clamped.
RenderPlan renderPlan(const Project& project, const ExportSettings& settings);

// Where a seamless export of a looping song loops, as the export dialog and
// the command line say it for engines that set loops by hand:
// "The loop starts at frame 88200 (2.000 s) and lasts 176400 frames.".
// Empty for a song whose loop is off.
std::string loopPointsText(const Project& project);

// The tempo closest to `tempo` at which `totalTicks` ticks last `frames`
// frames on the chip core's clock (exactly, or a hair less), so that every
// pass is the same whole number of frames and repeats sample for sample. A
// tempo that does so already is returned as it is.
double tempoForWholePass(double tempo, int64_t totalTicks, size_t frames);

// Renders a plan chunk by chunk on the calling thread.
class SongRenderer {
 public:
  explicit SongRenderer(const RenderPlan& plan);
  SongRenderer(const SongRenderer&) = delete;
  SongRenderer& operator=(const SongRenderer&) = delete;

  size_t frames() const { return frames_; }
  size_t framesDone() const { return done_; }
  const std::optional<size_t>& loopLength() const { return loopLength_; }
  size_t loopStart() const { return intro_; }  // in frames, where the loop begins

  // Fills the front of `chunk` with the next samples and returns how many
  // there were: 0 once the whole file is rendered.
  size_t next(std::span<float> chunk);

 private:
  void runLeadIn(std::span<float> scratch);
  void fade(std::span<float> samples, size_t first) const;

  ChipCore core_;
  const size_t intro_;
  size_t leadIn_;
  const size_t frames_;
  const size_t fadeStart_;
  const std::optional<size_t> loopLength_;
  size_t done_ = 0;
};

}  // namespace varkoon
