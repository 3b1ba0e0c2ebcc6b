/*
 * Adds clicks to a buffer by working out each frame's beat from its absolute song frame, so
 * nothing carries over between calls and a click cut by a block's end goes on in the next.
 */
#include "audio/Metronome.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace varkoon {

Metronome::Metronome(double sampleRate)
    : sampleRate_(sampleRate), clickFrames_(std::max<int64_t>(1, std::llround(clickSeconds * sampleRate))) {}

void Metronome::mixInto(float* into, int frames, int64_t songFrame, double framesPerBeat,
                        int beatsPerBar) const noexcept {
  if (framesPerBeat < 1 || beatsPerBar < 1) return;
  for (int f = 0; f < frames; ++f) {
    const double position = static_cast<double>(songFrame + f);
    // Rounding down, not toward zero, keeps sinceBeat from going negative at frames before 0. At
    // 22050 frames a beat, frame 44150 is beat 2, 50 frames in.
    const double beat = std::floor(position / framesPerBeat);
    const auto sinceBeat = static_cast<int64_t>(position - beat * framesPerBeat);
    if (sinceBeat >= clickFrames_) continue;
    const bool downbeat = static_cast<int64_t>(beat) % beatsPerBar == 0;
    into[f] = std::clamp(into[f] + click(sinceBeat, downbeat), -1.0f, 1.0f);
  }
}

float Metronome::click(int64_t sinceBeat, bool downbeat) const noexcept {
  const double frequency = downbeat ? 1760.0 : 880.0;
  const double t = static_cast<double>(sinceBeat) / sampleRate_;
  // Falls in a straight line from 1 to nearly 0 at the last frame, so the click doesn't end in a
  // jump.
  const double fade = 1.0 - static_cast<double>(sinceBeat) / static_cast<double>(clickFrames_);
  return static_cast<float>(std::sin(2 * std::numbers::pi * frequency * t) * fade * level);
}

}  // namespace varkoon
