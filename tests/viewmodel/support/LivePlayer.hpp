#pragma once
// A player at the view model's live input: blocks through the fake device's
// render thread, each followed by the poll that reads what it took.
#include <cstdint>
#include <optional>
#include <vector>

#include "viewmodel/live/LiveInput.hpp"
#include "viewmodel/support/ViewModelHarness.hpp"

namespace varkoon::testkit {

struct LivePlayer {
  static constexpr int block = 512;
  static constexpr double framesPerTick = 5512.5;  // 120 bpm at 44100 Hz
  // Keys of the keyboard piano: Z, X and E play pitches 48, 50 and 64; C the hat.
  static constexpr uint32_t keyZ = 44, keyX = 45, keyE = 18, keyC = 46;

  explicit LivePlayer(std::optional<Project> project = Project()) : h(std::move(project)) {}

  std::vector<float> pass(int blocks = 1) {
    std::vector<float> heard;
    for (int i = 0; i < blocks; ++i) {
      h.device->render(block);
      heard.insert(heard.end(), h.device->left().begin(), h.device->left().end());
    }
    h.clock->advance(LiveInput::pollInterval);
    return heard;
  }
  void tap(uint32_t code) {
    vm.liveInput().pianoKeyDown(code, false);
    pass();
    vm.liveInput().pianoKeyUp(code);
    pass();
  }
  // Renders until the song's clock has passed `tick`.
  void playUntil(double tick) {
    while (static_cast<double>(vm.audio().songFrame()) < tick * framesPerTick) pass();
  }

  ViewModelHarness h;
  ProjectViewModel& vm = *h.vm;
};

}  // namespace varkoon::testkit
