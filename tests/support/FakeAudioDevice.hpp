#pragma once
#include <array>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "audio/AudioDevice.hpp"

namespace varkoon::testkit {

// A sound output that renders only when the test asks. The engine owns it;
// a test keeps a reference and reads or scripts its public state.
class FakeAudioDevice final : public AudioDevice {
 public:
  double rate = 44100;
  std::optional<std::string> openError;   // open() fails with this while set
  std::optional<std::string> startError;  // start() fails with this while set
  int opens = 0;
  int starts = 0;
  int pauses = 0;
  int closes = 0;
  bool running = false;
  RenderSource* source = nullptr;  // null while closed

  Result<double> open(RenderSource& into) override {
    ++opens;
    if (openError) return Result<double>::failure(*openError);
    source = &into;
    return rate;
  }
  std::optional<std::string> start() override {
    ++starts;
    if (startError) return startError;
    running = true;
    return std::nullopt;
  }
  void pause() override {
    ++pauses;
    running = false;
  }
  void close() override {
    ++closes;
    running = false;
    source = nullptr;
  }
  bool isRunning() const override { return running; }

  // Pulls one block of stereo output on the test's thread; left() keeps it.
  void render(int frames) {
    left_.assign(static_cast<size_t>(frames), 0.0f);
    right_.assign(static_cast<size_t>(frames), 0.0f);
    const std::array<float*, 2> buffers{left_.data(), right_.data()};
    if (source) source->renderAudio(buffers.data(), 2, frames);
  }
  const std::vector<float>& left() const { return left_; }

  // Simulates an output that went away on its own.
  void lose() { running = false; }

 private:
  std::vector<float> left_;
  std::vector<float> right_;
};

// One stereo block pulled on a thread of its own, as a device's render thread
// would; the buffers start with values no render leaves by chance.
inline std::array<std::vector<float>, 2> pullBlock(FakeAudioDevice& device, int frames) {
  std::array<std::vector<float>, 2> channels{std::vector<float>(static_cast<size_t>(frames), 7.0f),
                                             std::vector<float>(static_cast<size_t>(frames), 9.0f)};
  float* const buffers[2] = {channels[0].data(), channels[1].data()};
  std::thread thread([&] { device.source->renderAudio(buffers, 2, frames); });
  thread.join();
  return channels;
}

}  // namespace varkoon::testkit
