#pragma once
#include <optional>
#include <string>

#include "model/Result.hpp"

namespace varkoon {

// What a device pulls samples from. Called on the device's real-time thread:
// it must not allocate, free, log or block.
class RenderSource {
 public:
  virtual ~RenderSource() = default;
  // `buffers` holds one buffer of `frames` floats per output channel.
  virtual void renderAudio(float* const* buffers, int bufferCount, int frames) noexcept = 0;
};

// The port between the audio engine and a sound output. Main thread only.
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  // Opens the output for `source` (again once closed), two float channels at
  // the device's own rate. Gives the rate obtained (0 when the device reports
  // none) or the system's description of why the device could not be opened.
  virtual Result<double> open(RenderSource& source) = 0;
  // Starts (or resumes) pulling; the system's description on failure.
  virtual std::optional<std::string> start() = 0;
  virtual void pause() = 0;
  // Stops pulling and lets the output and its thread go; open() may follow.
  virtual void close() = 0;
  virtual bool isRunning() const = 0;
};

}  // namespace varkoon
