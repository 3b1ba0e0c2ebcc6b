#include "audio/Audition.hpp"

#include <algorithm>
#include <cmath>

namespace varkoon {
namespace {

int64_t framesIn(double seconds, double sampleRate) { return std::llround(seconds * sampleRate); }

}  // namespace

Audition::Audition(double sampleRate)
    : sampleRate_(static_cast<float>(sampleRate)),
      holdLimitFrames_(framesIn(holdLimit, sampleRate)),
      shortestSoundFrames_(framesIn(shortestSound, sampleRate)) {}

// The sound goes first, so the press that takes it always finds it there.
void Audition::press(const VoiceStart& start) noexcept {
  starts_.store(start);
  request(AuditionRequest::press());
}

void Audition::release() noexcept { request(AuditionRequest::release()); }

void Audition::request(AuditionRequest request) noexcept {
  queue_.push(request);
  silentFrames_.store(0, std::memory_order_relaxed);
}

double Audition::silentSeconds() const {
  return static_cast<double>(silentFrames_.load(std::memory_order_relaxed)) / static_cast<double>(sampleRate_);
}

void Audition::mixInto(float* into, int frames) noexcept {
  while (const auto request = queue_.pop()) apply(*request);
  const bool soundedThisBlock = !voice_.idle();
  int done = 0;
  while (done < frames && !voice_.idle()) {
    releaseIfDue();
    const int run = static_cast<int>(std::min<int64_t>(frames - done, framesBeforeRelease()));
    const int ran = voice_.mixInto(into + done, run, sampleRate_);
    framesSincePress_ += ran;
    done += ran;
  }
  countSilence(frames, done, soundedThisBlock);
}

void Audition::apply(const AuditionRequest& request) noexcept {
  if (request.action == AuditionRequest::Action::release) {
    releaseRequested_ = held_;
    return;
  }
  (void)starts_.load(start_);  // nothing new: an earlier press of this block took the newest
  voice_.start(start_, sampleRate_);
  held_ = true;
  releaseRequested_ = false;
  framesSincePress_ = 0;
}

void Audition::releaseIfDue() noexcept {
  if (!held_ || framesSincePress_ < (releaseRequested_ ? shortestSoundFrames_ : holdLimitFrames_)) return;
  voice_.release();
  held_ = false;
}

int64_t Audition::framesBeforeRelease() const noexcept {
  if (!held_) return INT64_MAX;
  return (releaseRequested_ ? shortestSoundFrames_ : holdLimitFrames_) - framesSincePress_;
}

// A request made meanwhile has set the count to 0; a quiet block only adds to
// it, so the request still counts as sound until a block has taken it.
void Audition::countSilence(int frames, int soundingFrames, bool soundedThisBlock) noexcept {
  if (!soundedThisBlock) {
    silentFrames_.fetch_add(frames, std::memory_order_relaxed);
    return;
  }
  const int quiet = voice_.idle() ? frames - soundingFrames : 0;
  silentFrames_.store(quiet, std::memory_order_relaxed);
}

}  // namespace varkoon
