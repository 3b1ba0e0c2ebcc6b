#include "audio/Audition.hpp"

#include <algorithm>
#include <cmath>

#include "audio/ChipCore.hpp"

namespace varkoon {
namespace {

int64_t framesIn(double seconds, double sampleRate) { return std::llround(seconds * sampleRate); }

// Adds the voice at its level on top of what is already in the block.
struct AddOnTop {
  float* into;
  float level;

  void operator()(int f, float s) const { into[f] = std::clamp(into[f] + s * level, -1.0f, 1.0f); }
};

}  // namespace

Audition::Audition(double sampleRate)
    : sampleRate_(static_cast<float>(sampleRate)),
      holdLimitFrames_(framesIn(holdLimit, sampleRate)),
      shortestSoundFrames_(framesIn(shortestSound, sampleRate)),
      tables_(presetWaveTables()) {}

void Audition::request(AuditionRequest request, const AuditionTimbre& timbre) noexcept {
  if (request.action == AuditionRequest::Action::press) timbreBox_.store(timbre);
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
    AddOnTop add{into + done, level_};
    const int ran = voice_.runModulated(run, kind_, duty_, table_, sampleRate_, add);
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
  (void)timbreBox_.load(timbre_);  // nothing new: the press sounds as the last one did
  kind_ = request.channelKind();
  duty_ = dutyFraction(request.dutyValue());
  table_ = kind_ == ChannelKind::wave ? std::span<const float>(tables_[static_cast<size_t>(request.wavePreset())])
                                      : std::span<const float>();
  if (kind_ == ChannelKind::wave && timbre_.drawn) {
    WaveLevels levels{};
    std::copy(timbre_.levels.begin(), timbre_.levels.end(), levels.begin());
    drawnTable_ = waveTable(levels);
    table_ = drawnTable_;
  }
  level_ = static_cast<float>(request.volume) / 15.0f * ChipCore::masterGain;
  RenderEvent event{.start = 0, .end = 0, .pitch = request.pitch, .velocity = 1.0f};
  if (channel_kind::isMelodic(kind_)) {
    event.slide = timbre_.slide;
    event.slideSeconds = timbre_.slideSeconds;
    event.vibrato = timbre_.vibrato;
    event.arp = timbre_.arp;
  }
  const ToneEnvelope envelope = timbre_.ownEnvelope ? timbre_.envelope : ToneEnvelope::defaultFor(kind_);
  voice_.noteOn(event, kind_, envelope, sampleRate_);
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
