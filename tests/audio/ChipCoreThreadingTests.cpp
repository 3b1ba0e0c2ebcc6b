// Meant for ThreadSanitizer as much as for the plain build: the main thread
// hammers the core with every request it may make while a device-like thread
// renders.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "FakeAudioDevice.hpp"
#include "Songs.hpp"
#include "audio/AudioEngine.hpp"
#include "audio/ChipCore.hpp"

namespace varkoon {
namespace {

using testing::compiled;
using testing::denseSong;
using testing::emptySong;

TEST(ChipCoreThreading, MainThreadRequestsWhileTheRenderThreadRuns) {
  const std::vector<Project> songs{denseSong(1, 300), emptySong(2, false), denseSong(4, 90, false)};
  ChipCore core(compiled(songs[0]), 44100);
  std::atomic<bool> done{false};
  std::atomic<int> blocks{0};
  std::thread renderer([&] {
    std::vector<float> out(1024);
    float worst = 0;
    for (int i = 0; !done.load(); ++i) {
      const int frames = 1 + (i * 37) % 1024;
      core.render(out.data(), frames);
      for (int f = 0; f < frames; ++f) worst = std::max(worst, std::abs(out[static_cast<size_t>(f)]));
      blocks.fetch_add(1);
    }
    EXPECT_LE(worst, 1.0f);
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  int64_t highest = -1;
  for (int i = 0; i < 4000 && std::chrono::steady_clock::now() < deadline; ++i) {
    core.update(compiled(songs[static_cast<size_t>(i) % songs.size()]));
    if (i % 3 == 0) core.rewind();
    if (i % 5 == 0) core.silence();
    highest = std::max(highest, core.publishedTick());
    (void)core.finished();
    if (i % 50 == 0) std::this_thread::yield();
  }
  core.rewind();
  EXPECT_EQ(core.publishedTick(), -1);
  done.store(true);
  renderer.join();
  EXPECT_GT(blocks.load(), 0);
  EXPECT_LT(highest, 64);
}

TEST(ChipCoreThreading, EngineCallsWhileTheDeviceThreadPulls) {
  testing::FakeDeviceState state;
  AudioEngine engine(std::make_unique<testing::FakeAudioDevice>(state));
  engine.play(denseSong(1, 300));
  std::atomic<bool> done{false};
  std::thread device([&] {
    std::vector<float> left(512), right(512);
    float* const buffers[2] = {left.data(), right.data()};
    while (!done.load()) {
      state.source->renderAudio(buffers, 2, 512);
      EXPECT_EQ(left, right);
    }
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  for (int i = 0; i < 2000 && std::chrono::steady_clock::now() < deadline; ++i) {
    engine.update(denseSong(1 + i % 2, 200 + i % 50));
    (void)engine.playheadTick();
    (void)engine.isFinished();
    if (i % 7 == 0) engine.play(denseSong(1, 120));
    if (i % 11 == 0) engine.stop();
  }
  done.store(true);
  device.join();
}

}  // namespace
}  // namespace varkoon
