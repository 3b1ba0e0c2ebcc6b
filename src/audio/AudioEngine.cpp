/*
 * Plays the song, auditioned notes and live input through one audio device. Control methods open,
 * start and pause the device and hand compiled songs to the core, while renderAudio() runs on the
 * device's thread and mixes the sources into the first buffer. Transport state crosses between the
 * two through atomics. prepare() must succeed once before the audition, live and metronome objects
 * exist, so the other methods check for them. After that the device may be closed when paused, and
 * reopen() brings it back when sound is next needed.
 */
#include "audio/AudioEngine.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "audio/Audition.hpp"
#include "audio/ChipCore.hpp"
#include "audio/LivePlay.hpp"
#include "audio/Metronome.hpp"
#include "model/MusicalTime.hpp"

namespace varkoon {
namespace {

// Used when the device opens but reports a rate of 0.
constexpr double fallbackSampleRate = 44100;
constexpr double idleBeforePause = 1.0;  // seconds of audition silence

void logStartFailure(const std::string& description) {
  std::fprintf(stderr, "Varkoon: audio engine failed to start — %s\n", description.c_str());
}

}  // namespace

AudioEngine::AudioEngine(std::unique_ptr<AudioDevice> device) : device_(std::move(device)) {}

// The device's thread must be gone before the core it renders from.
AudioEngine::~AudioEngine() { device_.reset(); }

// Does its work once: after a success configured_ stays set and later calls return at once. After
// a failure each call tries the device again but keeps the core it already made. The project needs
// at least one channel, since the first and last become the live targets.
void AudioEngine::prepare(const Project& project) {
  if (configured_) return;
  const Result<double> opened = device_->open(*this);
  if (!opened) {
    // No device: keep a core anyway so edits have a target; play() retries.
    startFailure_ = opened.error();
    if (!core_) core_ = std::make_unique<ChipCore>(compile(project), sampleRate_);
    return;
  }
  // The device is open but paused, so nothing renders from the core yet.
  sampleRate_ = opened.value() > 0 ? opened.value() : fallbackSampleRate;
  core_ = std::make_unique<ChipCore>(compile(project), sampleRate_);
  audition_ = std::make_unique<Audition>(sampleRate_);
  live_ = std::make_unique<LivePlay>(sampleRate_);
  live_->setTargets(project.channels.front(), project.channels.back());
  metronome_ = std::make_unique<Metronome>(sampleRate_);
  configured_ = true;
  deviceOpen_ = true;
  startFailure_.reset();
}

// Each result is also kept in song_, so reopen() can build a core at a new rate without having the
// project. The live loop is applied here, so it carries over to every later compile until
// setLiveLoop() changes it.
std::shared_ptr<const CompiledSong> AudioEngine::compile(const Project& project) {
  auto song = std::make_shared<CompiledSong>(project, patterns_);
  patterns_.forgetUnused();
  if (liveLoop_) song->loopOnly(*liveLoop_);
  song_ = std::move(song);
  return song_;
}

bool AudioEngine::reopen() {
  // Before prepare() has succeeded this returns false without touching the device, so callers can
  // use the result as "the device is open".
  if (deviceOpen_ || !configured_) return deviceOpen_;
  const Result<double> opened = device_->open(*this);
  if (!opened) {
    startFailure_ = opened.error();
    return false;
  }
  deviceOpen_ = true;
  startFailure_.reset();
  const double rate = opened.value() > 0 ? opened.value() : fallbackSampleRate;
  if (rate != sampleRate_) {
    // Nothing renders while the device is closed, so both can be replaced.
    sampleRate_ = rate;
    core_ = std::make_unique<ChipCore>(song_, sampleRate_);
    audition_ = std::make_unique<Audition>(sampleRate_);
    live_->setSampleRate(sampleRate_);
    metronome_ = std::make_unique<Metronome>(sampleRate_);
  }
  return true;
}

// The played-in voice stays (reopen() only tells it a new rate), so a MIDI
// thread may go on pushing notes into it while the device is closed.
void AudioEngine::closeIfPaused() {
  if (!deviceOpen_ || device_->isRunning()) return;
  device_->close();
  deviceOpen_ = false;
}

// The core gets the new song and position even if the device cannot open, and playing_ becomes
// true only once the device runs. When open is false, startFailure_ has been set by prepare() or
// reopen(), so dereferencing it is valid.
void AudioEngine::play(const Project& project, int64_t fromTick, int64_t countInFrames) {
  prepare(project);
  const bool open = reopen();
  if (core_) {
    core_->update(compile(project));
    core_->rewind(fromTick);
  }
  playing_ = false;
  if (!open) return logStartFailure(*startFailure_);
  countInFrames_.store(std::max<int64_t>(countInFrames, 0), std::memory_order_relaxed);
  framesPerTick_.store(musical_time::framesPerTick(sampleRate_, static_cast<double>(project.tempo)),
                       std::memory_order_relaxed);
  // The release store comes after the count-in and tempo values. The render thread's acquire load
  // of this flag therefore sees both, though they are stored relaxed.
  songRunning_.store(true, std::memory_order_release);
  // An audition or live note may already have the device running; the song then joins in at the
  // next block without a start.
  if (!device_->isRunning()) {
    if (const auto error = device_->start()) {
      songRunning_.store(false, std::memory_order_release);
      startFailure_ = *error;
      return logStartFailure(*error);
    }
  }
  startFailure_.reset();
  playing_ = true;
}

void AudioEngine::stop() {
  playing_ = false;
  songRunning_.store(false, std::memory_order_release);
  if (core_) {
    core_->silence();
    core_->rewind();
  }
  // The device keeps running while an audition or live note is still sounding; pauseIfIdle() can
  // pause it later.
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

void AudioEngine::audition(const Channel& channel, int64_t pitch, int64_t instrument) {
  Note plain;
  plain.pitch = pitch;
  plain.instrument = instrument;
  // A plain note with a fixed tempo, which the full overload uses only to time a slide.
  audition(channel, plain, 120);
}

void AudioEngine::audition(const Channel& channel, const Note& note, double tempo) {
  if (!audition_ || !reopen()) return;
  VoiceStart start{VoiceSound::of(channel, note.instrument), eventFor(note, INT64_MAX, channel.kind)};
  timeSlide(start.note, musical_time::secondsPerTick(tempo));
  start.note.velocity = 1;  // an audition sounds at the channel's volume alone
  audition_->press(start);
  // A device that will not start leaves the press unheard; the song's own
  // start reports the failure.
  if (!device_->isRunning()) (void)device_->start();
}

void AudioEngine::endAudition() {
  if (audition_) audition_->release();
}

bool AudioEngine::pauseIfIdle() {
  if (device_->isRunning() && !playing_ && auditionQuiet()) device_->pause();
  return device_->isRunning();
}

// Both sources must have been silent for idleBeforePause, so the device does not stop and start
// between closely spaced notes. A source that does not exist counts as quiet.
bool AudioEngine::auditionQuiet() const {
  const bool auditionQuiet = !audition_ || audition_->silentSeconds() >= idleBeforePause;
  return auditionQuiet && (!live_ || live_->silentSeconds() >= idleBeforePause);
}

void AudioEngine::setLiveTargets(const Channel& selected, const Channel& noise, int64_t instrument) {
  if (live_) live_->setTargets(selected, noise, instrument);
}

void AudioEngine::pressKey(const LiveNote& note) {
  if (!live_) return;
  (void)live_->pressKey(note);
  wakeForLivePlay();
}

// Only queues the note and does not wake a paused or closed device; that is left to
// wakeForLivePlay(), as opening and starting it belong to the main thread.
bool AudioEngine::pushMidi(const LiveNote& note) noexcept { return live_ && live_->pushMidi(note); }

void AudioEngine::wakeForLivePlay() {
  if (live_ && reopen() && !device_->isRunning()) (void)device_->start();
}

std::optional<TakenNote> AudioEngine::nextTaken() {
  if (!live_) return std::nullopt;
  return live_->nextTaken();
}

void AudioEngine::renderAudio(float* const* buffers, int bufferCount, int frames) noexcept {
  if (bufferCount < 1 || buffers[0] == nullptr || frames < 0 || !core_) return;
  float* const first = buffers[0];
  const bool running = songRunning_.load(std::memory_order_acquire);
  // Set only on the change from stopped to running. A count-in of 1000 frames starts songFrame_ at
  // -1000, so blocks of 512 begin at -1000, -488 and 24, and frame 0 is where the song starts.
  if (running && !songWasRunning_) songFrame_ = -countInFrames_.load(std::memory_order_relaxed);
  songWasRunning_ = running;
  // Taken before renderSong() advances songFrame_, since live notes and clicks below are placed
  // from the start of this block.
  const int64_t blockStart = songFrame_;
  if (running)
    renderSong(first, frames);
  else
    std::fill(first, first + frames, 0.0f);
  if (audition_) audition_->mixInto(first, frames);
  if (live_) live_->mixInto(first, frames, blockStart, running);
  if (running) {
    // The count-in always clicks, the song only while a take asks for it.
    const int clicked = clicking_.load(std::memory_order_relaxed)
                            ? frames
                            : static_cast<int>(std::clamp<int64_t>(-blockStart, 0, frames));
    const double framesPerBeat = framesPerTick_.load(std::memory_order_relaxed) * musical_time::ticksPerBeat;
    metronome_->mixInto(first, clicked, blockStart, framesPerBeat, static_cast<int>(musical_time::beatsPerBar));
  }
  // The mix is mono, so the other channels get copies. A null buffer is skipped, as is one that is
  // the first buffer again, because memcpy must not be given overlapping memory.
  for (int i = 1; i < bufferCount; ++i)
    if (buffers[i] != nullptr && buffers[i] != first)
      std::memcpy(buffers[i], first, static_cast<size_t>(frames) * sizeof(float));
}

// The count-in is silence before the song's tick 0, which may fall inside
// the block.
void AudioEngine::renderSong(float* into, int frames) noexcept {
  // With songFrame_ at -488 and 512 frames, 488 are silent and the core renders the last 24. A
  // block wholly inside the count-in does not call the core, so the song does not advance.
  const int silent = static_cast<int>(std::clamp<int64_t>(-songFrame_, 0, frames));
  std::fill(into, into + silent, 0.0f);
  if (silent < frames) core_->render(into + silent, frames - silent);
  songFrame_ += frames;
  publishedSongFrame_.store(songFrame_, std::memory_order_relaxed);
}

}  // namespace varkoon
