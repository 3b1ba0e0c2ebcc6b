#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "audio/AudioDevice.hpp"
#include "audio/RenderPattern.hpp"
#include "model/Project.hpp"

namespace varkoon {

class Audition;
class ChipCore;

// Connects the one live chip core and the audition voice to the sound output.
// Every function here is for the main thread; the device's thread only
// reaches them through the render callback, which adds the audition on top of
// the song (or of silence while no song plays).
class AudioEngine final : private RenderSource {
 public:
  explicit AudioEngine(std::unique_ptr<AudioDevice> device);
  ~AudioEngine() override;
  AudioEngine(const AudioEngine&) = delete;
  AudioEngine& operator=(const AudioEngine&) = delete;

  void prepare(const Project& project);  // later calls do nothing once configured
  // From `fromTick` of the song (0: its start); sets isPlaying on success.
  void play(const Project& project, int64_t fromTick = 0);
  void stop();
  void update(const Project& project);   // swaps in the edited song, no restart
  // Live playback loops only `range` of the song's ticks (none: as the song
  // says), from the next block on.
  void setLiveLoop(const Project& project, std::optional<TickRange> range);

  // Sounds `pitch` with the channel's timbre and volume (muted or not) from
  // the next block on, starting the device if it is paused; endAudition()
  // lets it go. Without a device they do nothing.
  void audition(const Channel& channel, int64_t pitch);
  void endAudition();
  // Pauses the device when no song plays and the audition has been silent
  // for a second; tells whether the device still runs.
  bool pauseIfIdle();

  int64_t playheadTick() const;  // -1 unless playing
  bool isFinished() const;
  bool isPlaying() const { return playing_; }
  double sampleRate() const { return sampleRate_; }
  bool configured() const { return configured_; }

 private:
  void renderAudio(float* const* buffers, int bufferCount, int frames) noexcept override;
  bool auditionQuiet() const;
  std::shared_ptr<const RenderPattern> compile(const Project& project) const;

  std::unique_ptr<AudioDevice> device_;
  std::unique_ptr<ChipCore> core_;
  std::unique_ptr<Audition> audition_;  // present once the device is open
  // Whether the render callback plays the song; the device may also run for
  // the audition alone, and then the core must stay where stop() left it.
  std::atomic<bool> songRunning_{false};
  double sampleRate_ = 44100;
  bool configured_ = false;
  bool playing_ = false;
  std::optional<TickRange> liveLoop_;
  std::string openError_;  // why the device did not open, for the start-failure log line
};

}  // namespace varkoon
