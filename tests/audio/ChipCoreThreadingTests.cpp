// Meant for ThreadSanitizer as much as for the plain build: the main thread
// hammers the core with every request it may make while a device-like thread
// renders.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

#include "support/FakeAudioDevice.hpp"
#include "Songs.hpp"
#include "audio/AudioEngine.hpp"
#include "audio/ChipCore.hpp"

namespace varkoon {

class ChipCoreLockHolder {
 public:
  static std::mutex& patternLock(ChipCore& core) { return core.storageLock_; }
  static std::mutex& tickLock(ChipCore& core) { return core.tickLock_; }
};

namespace {

using testkit::compiled;
using testkit::denseSong;
using testkit::emptySong;

constexpr int blockFrames = 512;

std::vector<float> renderBlocks(ChipCore& core, int blocks) {
  std::vector<float> out(static_cast<size_t>(blocks * blockFrames));
  for (int b = 0; b < blocks; ++b) core.render(out.data() + static_cast<ptrdiff_t>(b) * blockFrames, blockFrames);
  return out;
}

// A main thread stalled inside either lock for 50 ms or more: the render
// thread renders its 100 blocks meanwhile, keeping the pattern it has;
// afterwards the output and the published tick are those of a core nobody
// held up.
TEST(ChipCoreThreading, RenderingNeverWaitsForALockTheMainThreadHolds) {
  using Clock = std::chrono::steady_clock;
  constexpr int heldBlocks = 100;
  const std::chrono::duration<double> blockTime(blockFrames / 44100.0);
  const struct {
    const char* name;
    std::mutex& (*lock)(ChipCore&);
    bool keepsThePatternItHas;
  } locks[] = {{"pattern lock", &ChipCoreLockHolder::patternLock, true},
               {"tick lock", &ChipCoreLockHolder::tickLock, false}};
  for (const auto& held : locks) {
    SCOPED_TRACE(held.name);
    const auto before = compiled(denseSong(1, 300));
    const auto after = compiled(denseSong(2, 140));
    ChipCore core(before, 44100);
    ChipCore reference(before, 44100);
    (void)renderBlocks(core, 3);
    (void)renderBlocks(reference, 3);

    // The edit lands just before the stall, so only the held-up core can
    // miss it while the lock is held.
    core.update(after);
    std::vector<float> got(static_cast<size_t>(heldBlocks * blockFrames));
    std::vector<std::chrono::duration<double>> spent;
    std::atomic<int> done{0};
    std::atomic<bool> released{false};
    bool allDoneWhileHeld = false;
    {
      std::unique_lock stall(held.lock(core));
      const auto stalledAt = Clock::now();
      std::thread renderer([&] {
        for (int b = 0; b < heldBlocks; ++b) {
          const auto began = Clock::now();
          core.render(got.data() + static_cast<ptrdiff_t>(b) * blockFrames, blockFrames);
          spent.push_back(Clock::now() - began);
          done.fetch_add(1);
        }
        allDoneWhileHeld = !released.load();
      });
      const auto deadline = stalledAt + std::chrono::seconds(5);
      while (Clock::now() < stalledAt + std::chrono::milliseconds(50) ||
             (done.load() < heldBlocks && Clock::now() < deadline))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      released.store(true);
      stall.unlock();
      renderer.join();
    }
    // No block waited: all were done before the lock came free, and together
    // they took less than the audio they hold (single blocks are left
    // unchecked, since a busy host deschedules any thread now and then).
    EXPECT_TRUE(allDoneWhileHeld);
    EXPECT_LT(std::accumulate(spent.begin(), spent.end(), std::chrono::duration<double>(0)), heldBlocks * blockTime);

    if (!held.keepsThePatternItHas) reference.update(after);
    EXPECT_EQ(got, renderBlocks(reference, heldBlocks));
    if (held.keepsThePatternItHas) reference.update(after);
    EXPECT_EQ(renderBlocks(core, 40), renderBlocks(reference, 40));
    EXPECT_EQ(core.publishedTick(), reference.publishedTick());
  }
}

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

TEST(ChipCoreThreading, EngineCallsAndAuditionsWhileTheDeviceThreadPulls) {
  auto stateOwned = std::make_unique<testkit::FakeAudioDevice>();
  auto& state = *stateOwned;
  AudioEngine engine(std::move(stateOwned));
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
    if (i % 3 == 0) engine.audition(Channel::defaultFor(channel_kind::allCases[static_cast<size_t>(i) % 4]), 40 + i % 50);
    if (i % 5 == 0) engine.endAudition();
    if (i % 13 == 0) (void)engine.pauseIfIdle();
  }
  done.store(true);
  device.join();
}

}  // namespace
}  // namespace varkoon
