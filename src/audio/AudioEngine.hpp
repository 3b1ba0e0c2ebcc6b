#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "audio/AudioDevice.hpp"
#include "model/Project.hpp"

namespace varkoon {

class ChipCore;

// Connects the one live chip core to the sound output. Every function here is
// for the main thread; the device's thread only reaches the core through the
// render callback.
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

  int64_t playheadTick() const;  // -1 unless playing
  bool isFinished() const;
  bool isPlaying() const { return playing_; }
  double sampleRate() const { return sampleRate_; }
  bool configured() const { return configured_; }

 private:
  void renderAudio(float* const* buffers, int bufferCount, int frames) noexcept override;

  std::unique_ptr<AudioDevice> device_;
  std::unique_ptr<ChipCore> core_;
  double sampleRate_ = 44100;
  bool configured_ = false;
  bool playing_ = false;
  std::string openError_;  // why the device did not open, for the start-failure log line
};

}  // namespace varkoon
