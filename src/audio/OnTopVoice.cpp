/*
 * Plays one voice with the sound it was started with and adds it, scaled and limited, to a buffer
 * that already holds audio.
 */
#include "audio/OnTopVoice.hpp"

#include <algorithm>

#include "audio/ChipCore.hpp"

namespace varkoon {
namespace {

struct AddOnTop {
  float* into;
  float level;

  void operator()(int f, float s) const { into[f] = std::clamp(into[f] + s * level, -1.0f, 1.0f); }
};

}  // namespace

void OnTopVoice::start(const VoiceStart& start, float sampleRate) noexcept {
  // Kept as a member because mixInto needs the same sound for every later block.
  sound_ = start.sound;
  voice_.noteOn(start.note, sound_, sampleRate);
}

int OnTopVoice::mixInto(float* into, int frames, float sampleRate) noexcept {
  AddOnTop add{into, sound_.level * ChipCore::masterGain};
  return voice_.runModulated(frames, sound_.kind, sound_.duty, sound_.wave(), sampleRate, add);
}

}  // namespace varkoon
