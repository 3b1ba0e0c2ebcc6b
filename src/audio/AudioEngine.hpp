#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "audio/AudioDevice.hpp"
#include "model/Project.hpp"

namespace varkoon {

class Audition;
class ChipCore;
struct RenderPattern;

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
  void play(const Project& project);     // from tick 0; sets isPlaying on success
  void stop();
  void update(const Project& project);   // swaps in the edited song, no restart

  // Sounds `pitch` with the channel's timbre and volume (muted or not) from
  // the next block on, starting the device if it is paused; endAudition()
  // lets it go. Without a device they do nothing. Both open a device that
  // closeIfPaused() closed.
  void audition(const Channel& channel, int64_t pitch);
  void endAudition();
  // Pauses the device when no song plays and the audition has been silent
  // for a second; tells whether the device still runs.
  bool pauseIfIdle();
  // Lets a paused device go with its thread, so an idle editor sleeps; the
  // next play() or audition() opens it again.
  void closeIfPaused();

  int64_t playheadTick() const;  // -1 unless playing
  bool isFinished() const;
  bool isPlaying() const { return playing_; }
  double sampleRate() const { return sampleRate_; }
  bool configured() const { return configured_; }  // the device opened once
  bool deviceOpen() const { return deviceOpen_; }

 private:
  void renderAudio(float* const* buffers, int bufferCount, int frames) noexcept override;
  bool auditionQuiet() const;
  bool reopen();
  std::shared_ptr<const RenderPattern> compile(const Project& project);

  std::unique_ptr<AudioDevice> device_;
  std::unique_ptr<ChipCore> core_;
  std::unique_ptr<Audition> audition_;  // present once the device is open
  // Whether the render callback plays the song; the device may also run for
  // the audition alone, and then the core must stay where stop() left it.
  std::atomic<bool> songRunning_{false};
  std::shared_ptr<const RenderPattern> pattern_;  // the last compiled, for a core rebuilt on reopening
  double sampleRate_ = 44100;
  bool configured_ = false;
  bool deviceOpen_ = false;
  bool playing_ = false;
  std::string openError_;  // why the device did not open, for the start-failure log line
};

}  // namespace varkoon
