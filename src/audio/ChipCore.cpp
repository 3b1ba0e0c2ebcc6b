#include "audio/ChipCore.hpp"

#include <algorithm>
#include <cmath>

#include "model/MusicalTime.hpp"

namespace varkoon {
namespace {

float highPassCoefficient(float sampleRate) {
  return ChipCore::highPassRC / (1.0f / sampleRate + ChipCore::highPassRC);
}

// Frames before the next tick boundary: how often the frame-by-frame clock
// can take 1 from `samplesLeft` before it reaches 0 or below.
int framesBeforeNextTick(double samplesLeft, int limit) {
  if (!(samplesLeft < static_cast<double>(limit))) return limit;
  return std::max(static_cast<int>(std::ceil(samplesLeft)), 1);
}

float highPassed(float sum, float coefficient, float& hpX, float& hpY) {
  const float x = sum * ChipCore::masterGain;
  const float y = coefficient * (hpY + x - hpX);
  hpX = x;
  hpY = y;
  return std::clamp(y, -1.0f, 1.0f);
}

// Adds one voice's samples at its channel's level into the block. A muted
// voice still advances, so unmuting resumes in step.
struct AddVoice {
  float* into;
  float level;
  bool muted;

  void operator()(int f, float s) const {
    if (!muted) into[f] += s * level;
  }
};

// Adds the last voice and filters the finished sum.
struct AddVoiceAndFilter {
  AddVoice add;
  float coefficient;
  float hpX;
  float hpY;

  void operator()(int f, float s) {
    add(f, s);
    add.into[f] = highPassed(add.into[f], coefficient, hpX, hpY);
  }
};

}  // namespace

ChipCore::ChipCore(std::shared_ptr<const CompiledSong> song, double sampleRate)
    : sampleRate_(sampleRate),
      sampleRateFloat_(static_cast<float>(sampleRate)),
      hpCoefficient_(highPassCoefficient(sampleRateFloat_)),
      storedSong_(song.get()),
      song_(song.get()) {
  alive_.push_back({std::move(song), 0});
}

void ChipCore::update(std::shared_ptr<const CompiledSong> song) {
  const uint64_t generation = ++lastGeneration_;
  const CompiledSong* const raw = song.get();
  alive_.push_back({std::move(song), generation});
  uint64_t taken = 0;
  {
    const std::lock_guard lock(storageLock_);
    storedSong_ = raw;
    storedGeneration_ = generation;
    taken = takenGeneration_;
  }
  releaseSongsNotInUse(taken);
}

// From now on the render thread can only take the newest song, or keep the
// one it took last; every other one is free to go, here on the main thread.
void ChipCore::releaseSongsNotInUse(uint64_t takenGeneration) {
  const uint64_t newest = lastGeneration_;
  std::erase_if(alive_, [&](const Published& p) {
    return p.generation != newest && p.generation != takenGeneration;
  });
}

// The request flags are set under the tick lock so that a block already under
// way cannot publish its stale tick after the -1 written here.
void ChipCore::rewind(int64_t fromTick) {
  const std::lock_guard lock(tickLock_);
  rewindTo_.store(fromTick);
  rewindRequested_.store(true);
  finishedFlag_.store(false);
  tickBox_ = -1;
}

void ChipCore::silence() {
  const std::lock_guard lock(tickLock_);
  silenceRequested_.store(true);
  tickBox_ = -1;
}

int64_t ChipCore::publishedTick() const {
  const std::lock_guard lock(tickLock_);
  return tickBox_;
}

void ChipCore::render(float* into, int frames) noexcept {
  takeSong();
  carryOutRequests();
  const double perTick = musical_time::framesPerTick(sampleRate_, song_->tempo);
  const int64_t total = song_->endTick;
  for (int done = 0; done < frames;) {
    if (samplesToNextTick_ <= 0) {
      advanceTick(total);
      samplesToNextTick_ += perTick;
    }
    const int run = framesBeforeNextTick(samplesToNextTick_, frames - done);
    samplesToNextTick_ -= run;
    mixRun(into + done, run);
    done += run;
  }
  publishTick();
}

// The render thread never waits for the main thread: when the main thread
// holds a lock (even if it is descheduled inside it), the block keeps the
// song it has and publishes its tick with the next block. What it took last
// stays recorded as taken, so the main thread keeps that song alive.
void ChipCore::takeSong() noexcept {
  const std::unique_lock lock(storageLock_, std::try_to_lock);
  if (!lock.owns_lock()) return;
  song_ = storedSong_;
  takenGeneration_ = storedGeneration_;
}

// Both requests are taken together: a silence left waiting behind a rewind
// would cut the notes the rewound song starts in this block.
void ChipCore::carryOutRequests() noexcept {
  const bool rewinding = rewindRequested_.exchange(false);
  const bool silencing = silenceRequested_.exchange(false);
  if (rewinding || silencing)
    for (Voice& voice : voices_) voice.envelope.cut();
  if (!rewinding) return;
  currentTick_ = std::clamp<int64_t>(rewindTo_.load(), 0, song_->totalTicks - 1) - 1;
  samplesToNextTick_ = 0;
  finished_ = false;
  hpX_ = 0;
  hpY_ = 0;
}

void ChipCore::advanceTick(int64_t total) noexcept {
  const int64_t n = currentTick_ + 1;
  currentTick_ = n;
  const bool ranOut = n >= total;
  if (ranOut && !song_->loop) {
    currentTick_ = total;
    for (Voice& voice : voices_) voice.release();
    if (std::all_of(voices_.begin(), voices_.end(), [](const Voice& v) { return v.idle(); })) finished_ = true;
    return;
  }
  if (ranOut) currentTick_ = song_->loopStartTick;
  const size_t count = std::min(song_->channels.size(), voices_.size());
  for (size_t i = 0; i < count; ++i) {
    const CompiledChannel& channel = song_->channels[i];
    Voice& voice = voices_[i];
    // Note-off before note-on, so back-to-back notes retrigger without a gap.
    if (!voice.idle() && (ranOut || currentTick_ >= voice.endTick)) voice.release();
    if (const auto event = song_->startingAt(i, currentTick_)) {
      instruments_[i] = event->instrument;
      voice.noteOn(*event, channel.sound(event->instrument), sampleRateFloat_);
    }
  }
}

// One voice at a time between tick boundaries, summing the channels in their
// fixed order into the block, so every sample equals the frame-by-frame mix.
// The filter runs in the pass of the last channel, where its own dependency
// chain overlaps that voice's work.
void ChipCore::mixRun(float* into, int frames) noexcept {
  std::fill(into, into + frames, 0.0f);
  const auto& channels = song_->channels;
  const size_t count = std::min(channels.size(), voices_.size());
  int filtered = 0;
  for (size_t i = 0; i < count; ++i) {
    const CompiledChannel& c = channels[i];
    Voice& voice = voices_[i];
    if (voice.idle()) continue;
    const VoiceSound& s = c.sound(instruments_[i]);
    if (i + 1 < count) {
      AddVoice add{into, c.level, c.muted};
      voice.runModulated(frames, c.kind, s.duty, s.wave(), sampleRateFloat_, add);
      continue;
    }
    AddVoiceAndFilter last{{into, c.level, c.muted}, hpCoefficient_, hpX_, hpY_};
    filtered = voice.runModulated(frames, c.kind, s.duty, s.wave(), sampleRateFloat_, last);
    hpX_ = last.hpX;
    hpY_ = last.hpY;
  }
  highPass(into + filtered, frames - filtered);
}

void ChipCore::highPass(float* into, int frames) noexcept {
  float hpX = hpX_;
  float hpY = hpY_;
  for (int f = 0; f < frames; ++f) into[f] = highPassed(into[f], hpCoefficient_, hpX, hpY);
  hpX_ = hpX;
  hpY_ = hpY;
}

void ChipCore::publishTick() noexcept {
  const std::unique_lock lock(tickLock_, std::try_to_lock);
  if (!lock.owns_lock()) return;
  // A request still pending was made after this block began: its -1 stands.
  const bool rewinding = rewindRequested_.load();
  const bool pending = rewinding || silenceRequested_.load();
  tickBox_ = pending || finished_ ? -1 : currentTick_;
  finishedFlag_.store(finished_ && !rewinding, std::memory_order_release);
}

}  // namespace varkoon
