#pragma once
#include <atomic>
#include <cstdint>
#include <limits>

#include "audio/AuditionQueue.hpp"
#include "audio/Handover.hpp"
#include "audio/OnTopVoice.hpp"
#include "audio/VoiceSound.hpp"

namespace varkoon {

// The voice that sounds what the user touches in the editor: a press starts a
// pitch with a channel's timbre and volume, a release lets it go into the
// channel's normal release, and a press held for holdLimit releases by itself.
// It has a voice of its own and is added on top of the live output, so the
// song's voices, timing and playhead are the same with or without it; the
// offline render never has one.
//
// Threads: press(), release() and silentSeconds() are for the main thread,
// mixInto() for the render thread. The order of presses and releases reaches
// the render thread through a lock-free queue, the newest press's sound and
// note through a hand-over beside it; they take effect at the start of the
// next block.
class Audition {
 public:
  static constexpr double holdLimit = 2.0;  // seconds
  // A release that arrives sooner after its press waits this long, so that
  // a press and a release taken in one block still give an audible blip.
  static constexpr double shortestSound = 0.02;

  explicit Audition(double sampleRate);
  Audition(const Audition&) = delete;
  Audition& operator=(const Audition&) = delete;

  // Main thread. Never waits; a request counts as sound until the render
  // thread has seen it.
  void press(const VoiceStart& start) noexcept;
  void release() noexcept;
  // How long the voice has been quiet, as of the last block rendered.
  double silentSeconds() const;

  // Render thread: carries out the requests made since the last block and
  // adds the voice into `frames` samples of `into`, each limited to -1 to 1.
  // While the voice is quiet `into` is left exactly as it was.
  void mixInto(float* into, int frames) noexcept;

 private:
  void request(AuditionRequest request) noexcept;
  void apply(const AuditionRequest& request) noexcept;
  void releaseIfDue() noexcept;
  int64_t framesBeforeRelease() const noexcept;
  void countSilence(int frames, int soundingFrames, bool soundedThisBlock) noexcept;

  const float sampleRate_;
  const int64_t holdLimitFrames_;
  const int64_t shortestSoundFrames_;
  AuditionQueue queue_;
  Handover<VoiceStart> starts_;
  // Quiet since long before the first request.
  std::atomic<int64_t> silentFrames_{std::numeric_limits<int64_t>::max() / 2};

  // Render thread only.
  OnTopVoice voice_;
  VoiceStart start_;  // the newest press taken
  bool held_ = false;
  bool releaseRequested_ = false;
  int64_t framesSincePress_ = 0;
};

}  // namespace varkoon
