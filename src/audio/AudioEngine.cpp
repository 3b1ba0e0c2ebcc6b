#include "audio/AudioEngine.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "audio/Audition.hpp"
#include "audio/ChipCore.hpp"
#include "audio/RenderPattern.hpp"

namespace varkoon {
namespace {

constexpr double fallbackSampleRate = 44100;
constexpr double idleBeforePause = 1.0;  // seconds of audition silence

void logStartFailure(const std::string& description) {
  std::fprintf(stderr, "Varkoon: audio engine failed to start — %s\n", description.c_str());
}

}  // namespace

AudioEngine::AudioEngine(std::unique_ptr<AudioDevice> device) : device_(std::move(device)) {}

// The device's thread must be gone before the core it renders from.
AudioEngine::~AudioEngine() { device_.reset(); }

void AudioEngine::prepare(const Project& project) {
  if (configured_) return;
  const Result<double> opened = device_->open(*this);
  if (!opened) {
    // No device: keep a core anyway so edits have a target; play() retries.
    openError_ = opened.error();
    if (!core_) core_ = std::make_unique<ChipCore>(compile(project), sampleRate_);
    return;
  }
  // The device is open but paused, so nothing renders from the core yet.
  sampleRate_ = opened.value() > 0 ? opened.value() : fallbackSampleRate;
  core_ = std::make_unique<ChipCore>(compile(project), sampleRate_);
  audition_ = std::make_unique<Audition>(sampleRate_);
  configured_ = true;
}

std::shared_ptr<const RenderPattern> AudioEngine::compile(const Project& project) const {
  auto pattern = std::make_shared<RenderPattern>(project);
  if (liveLoop_) pattern->loopOnly(*liveLoop_);
  return pattern;
}

void AudioEngine::play(const Project& project, int64_t fromTick) {
  prepare(project);
  if (core_) {
    core_->update(compile(project));
    core_->rewind(fromTick);
  }
  playing_ = false;
  if (!configured_) return logStartFailure(openError_);
  songRunning_.store(true, std::memory_order_release);
  if (!device_->isRunning()) {
    if (const auto error = device_->start()) {
      songRunning_.store(false, std::memory_order_release);
      return logStartFailure(*error);
    }
  }
  playing_ = true;
}

void AudioEngine::stop() {
  playing_ = false;
  songRunning_.store(false, std::memory_order_release);
  if (core_) {
    core_->silence();
    core_->rewind();
  }
  if (device_->isRunning() && auditionQuiet()) device_->pause();
}

void AudioEngine::update(const Project& project) {
  if (core_) core_->update(compile(project));
}

void AudioEngine::setLiveLoop(const Project& project, std::optional<TickRange> range) {
  liveLoop_ = range;
  update(project);
}

int64_t AudioEngine::playheadTick() const { return playing_ && core_ ? core_->publishedTick() : -1; }

bool AudioEngine::isFinished() const { return core_ && core_->finished(); }

void AudioEngine::audition(const Channel& channel, int64_t pitch) {
  if (!audition_) return;
  audition_->request(AuditionRequest::press(channel.kind, channel.duty, channel.wave, channel.volume, pitch));
  // A device that will not start leaves the press unheard; the song's own
  // start reports the failure.
  if (!device_->isRunning()) (void)device_->start();
}

void AudioEngine::endAudition() {
  if (audition_) audition_->request(AuditionRequest::release());
}

bool AudioEngine::pauseIfIdle() {
  if (device_->isRunning() && !playing_ && auditionQuiet()) device_->pause();
  return device_->isRunning();
}

bool AudioEngine::auditionQuiet() const { return !audition_ || audition_->silentSeconds() >= idleBeforePause; }

void AudioEngine::renderAudio(float* const* buffers, int bufferCount, int frames) noexcept {
  if (bufferCount < 1 || buffers[0] == nullptr || frames < 0 || !core_) return;
  float* const first = buffers[0];
  if (songRunning_.load(std::memory_order_acquire))
    core_->render(first, frames);
  else
    std::fill(first, first + frames, 0.0f);
  if (audition_) audition_->mixInto(first, frames);
  for (int i = 1; i < bufferCount; ++i)
    if (buffers[i] != nullptr && buffers[i] != first)
      std::memcpy(buffers[i], first, static_cast<size_t>(frames) * sizeof(float));
}

}  // namespace varkoon
