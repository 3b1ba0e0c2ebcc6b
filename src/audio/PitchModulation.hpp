#pragma once
#include <array>
#include <cmath>
#include <cstdint>

#include "audio/RenderEvent.hpp"

namespace varkoon {

// The slide, vibrato and arpeggio of one sounding tone. The pitch is worked
// out afresh every control step, counted from the note's start, so it does not
// depend on how the frames are split into blocks; between steps the voice
// runs at a steady frequency. Plain value, owned by the thread that renders.
struct PitchModulation {
  static constexpr double controlRate = 240;  // steps a second
  static constexpr int64_t stepsPerArpStep = 4;   // 60 arpeggio steps a second
  static constexpr int64_t stepsPerVibrato = 40;  // a 6 Hz cycle

  bool on = false;
  float pitch = 0;
  float slide = 0;
  float slideSteps = 1;
  float vibrato = 0;
  std::array<float, 3> arp{0, 0, 0};
  int64_t arpLength = 1;
  int64_t step = 0;
  double framesLeft = 0;  // before the next step
  double framesPerStep = 0;

  void start(const RenderEvent& e, float sampleRate) {
    on = e.modulated();
    pitch = static_cast<float>(e.pitch);
    slide = e.slide;
    slideSteps = std::max(e.slideSeconds * static_cast<float>(controlRate), 1.0f);
    vibrato = e.vibrato;
    arp = {0, e.arp[0], e.arp[1]};
    arpLength = e.arp[1] != 0 ? 3 : e.arp[0] != 0 ? 2 : 1;
    step = 0;
    framesPerStep = static_cast<double>(sampleRate) / controlRate;
    framesLeft = framesPerStep;
  }

  // The pitch at the current step, in semitones.
  float current() const {
    const float progress = std::min(static_cast<float>(step) / slideSteps, 1.0f);
    const float turn = static_cast<float>(step % stepsPerVibrato) / static_cast<float>(stepsPerVibrato);
    return pitch + slide * progress + vibrato * std::sin(6.2831853f * turn) +
           arp[static_cast<size_t>((step / stepsPerArpStep) % arpLength)];
  }

  // Frames to run before the next step, at most `limit`.
  int framesBeforeStep(int limit) const {
    if (!(framesLeft < static_cast<double>(limit))) return limit;
    return std::max(static_cast<int>(std::ceil(framesLeft)), 1);
  }
};

// The oscillator increment of a pitch: 440 Hz at 69, twelve steps an octave.
inline float incrementFor(float pitch, float sampleRate) {
  return 440.0f * std::exp2((pitch - 69.0f) / 12.0f) / sampleRate;
}

}  // namespace varkoon
