#pragma once
#include "audio/Voice.hpp"
#include "audio/VoiceSound.hpp"

namespace varkoon {

// A voice added on top of the live output, as the audition and the notes
// played in are: at its channel's level with the master gain, each sample of
// the sum limited to -1 to 1. Plain value, owned by the render thread.
class OnTopVoice {
 public:
  bool idle() const { return voice_.idle(); }
  const VoiceSound& sound() const { return sound_; }

  // Retriggers with the new sound from the level the voice is at.
  void start(const VoiceStart& start, float sampleRate) noexcept;
  void release() noexcept { voice_.release(); }

  // Adds up to `frames` frames into `into`; returns those run before the
  // voice fell idle.
  int mixInto(float* into, int frames, float sampleRate) noexcept;

 private:
  Voice voice_{};
  VoiceSound sound_;
};

}  // namespace varkoon
