#pragma once
#include <cstdint>

namespace varkoon {

// The clicks of the count-in and of a take: a short high blip on each bar's
// first beat and a lower one on the others, computed from the song's frame
// so that they fall exactly on the beat. Live output only. Render thread.
class Metronome {
 public:
  static constexpr double clickSeconds = 0.03;
  static constexpr float level = 0.25f;

  explicit Metronome(double sampleRate);

  // Adds the clicks falling in the `frames` frames from `songFrame` on.
  void mixInto(float* into, int frames, int64_t songFrame, double framesPerBeat, int beatsPerBar) const noexcept;

 private:
  float click(int64_t sinceBeat, bool downbeat) const noexcept;

  const double sampleRate_;
  const int64_t clickFrames_;
};

}  // namespace varkoon
