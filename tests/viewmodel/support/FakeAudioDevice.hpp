#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "audio/AudioDevice.hpp"

namespace varkoon::testing {

// A sound output that renders only when the test asks, on the test's thread.
class FakeAudioDevice final : public AudioDevice {
 public:
  double reportedRate = 44100;
  std::optional<std::string> startFailure;  // start() fails with this while set
  int startCount = 0;
  int pauseCount = 0;

  Result<double> open(RenderSource& source) override {
    source_ = &source;
    return reportedRate;
  }

  std::optional<std::string> start() override {
    ++startCount;
    if (startFailure) return startFailure;
    running_ = true;
    return std::nullopt;
  }

  void pause() override {
    ++pauseCount;
    running_ = false;
  }
  bool isRunning() const override { return running_; }

  // Pulls one block of stereo output from the engine, as the device thread would.
  void render(int frames) {
    left_.assign(static_cast<size_t>(frames), 0.0f);
    right_.assign(static_cast<size_t>(frames), 0.0f);
    const std::array<float*, 2> buffers{left_.data(), right_.data()};
    if (source_) source_->renderAudio(buffers.data(), 2, frames);
  }

  // The left channel of the last block rendered.
  const std::vector<float>& left() const { return left_; }

  // Simulates an output that went away on its own.
  void lose() { running_ = false; }

 private:
  RenderSource* source_ = nullptr;
  bool running_ = false;
  std::vector<float> left_;
  std::vector<float> right_;
};

}  // namespace varkoon::testing
