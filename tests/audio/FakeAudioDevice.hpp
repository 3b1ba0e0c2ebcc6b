/*
 * Stands in for a real audio device: it counts the engine's calls, fails on request and hands the
 * render source to the test through a shared state. pullBlock then plays the device's part by
 * asking that source for audio.
 */
#pragma once
#include <array>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "audio/AudioDevice.hpp"

namespace varkoon::testing {

// What a test sees of its fake device once the engine owns it.
struct FakeDeviceState {
  double rate = 44100;
  std::optional<std::string> openError;
  std::optional<std::string> startError;
  int opens = 0;
  int starts = 0;
  int pauses = 0;
  bool running = false;
  // Null until an open succeeds, which must come before pullBlock.
  RenderSource* source = nullptr;
};

class FakeAudioDevice final : public AudioDevice {
 public:
  // Keeps a reference, so the state must outlive the device.
  explicit FakeAudioDevice(FakeDeviceState& state) : state_(state) {}

  Result<double> open(RenderSource& source) override {
    ++state_.opens;
    // Failed opens are counted too, but leave the source as it was.
    if (state_.openError) return Result<double>::failure(*state_.openError);
    state_.source = &source;
    return state_.rate;
  }
  std::optional<std::string> start() override {
    ++state_.starts;
    if (state_.startError) return state_.startError;
    state_.running = true;
    return std::nullopt;
  }
  void pause() override {
    ++state_.pauses;
    state_.running = false;
  }
  bool isRunning() const override { return state_.running; }

 private:
  FakeDeviceState& state_;
};

// One stereo block pulled on a thread of its own, as a device's render thread would.
inline std::array<std::vector<float>, 2> pullBlock(FakeDeviceState& state, int frames) {
  // The fills differ and lie outside -1..1, so samples the source leaves unwritten stand out.
  std::array<std::vector<float>, 2> channels{std::vector<float>(static_cast<size_t>(frames), 7.0f),
                                             std::vector<float>(static_cast<size_t>(frames), 9.0f)};
  float* const buffers[2] = {channels[0].data(), channels[1].data()};
  std::thread device([&] { state.source->renderAudio(buffers, 2, frames); });
  device.join();
  return channels;
}

}  // namespace varkoon::testing
