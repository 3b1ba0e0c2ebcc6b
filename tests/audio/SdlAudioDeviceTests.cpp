/*
 * Exercises the SDL audio device against a live callback thread, first through AudioEngine and
 * then with small render sources handed to the device directly. Audio is pulled on another thread,
 * so progress is polled for up to three seconds instead of being asserted at once. The driver is
 * chosen through the environment before a test body runs, so a test that wants another driver must
 * set it before it opens its device. Failures come back as values: an empty optional from start()
 * means it worked.
 */
#include "audio/SdlAudioDevice.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "Songs.hpp"
#include "audio/AudioEngine.hpp"

namespace varkoon {
namespace {

// SDL's dummy driver runs the real callback thread at real-time pace without
// a sound card.
class SdlAudioDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("SDL_AUDIODRIVER", "dummy", 1); }
};

// Tests the condition before looking at the clock, so it runs at least once and a condition that
// has come true wins even past the deadline. The steady clock keeps wall-clock changes from
// stretching or cutting the wait.
template <class Condition>
bool within(std::chrono::milliseconds limit, Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

TEST_F(SdlAudioDeviceTest, PlaysThroughTheRealDeviceThread) {
  // The song loops because one bar at 300 BPM lasts 0.8 s: without a loop it could be over before
  // a slow machine gets to poll the playhead.
  Project song = testkit::emptySong(1, true, 300);
  song.channels[0].notesToEdit(0).push_back(testkit::note(69, 0, 16));
  AudioEngine engine(makeSdlAudioDevice());
  engine.prepare(song);
  ASSERT_TRUE(engine.configured());
  EXPECT_GT(engine.sampleRate(), 0);
  engine.play(song);
  ASSERT_TRUE(engine.isPlaying());
  EXPECT_TRUE(within(std::chrono::milliseconds(3000), [&] { return engine.playheadTick() >= 1; }));
  engine.stop();
  // A stopped playhead reads -1, so the wait after the second play() can accept tick 0 and still
  // tell playing from stopped.
  EXPECT_EQ(engine.playheadTick(), -1);
  engine.play(song);
  EXPECT_TRUE(engine.isPlaying()) << "a paused device starts again";
  EXPECT_TRUE(within(std::chrono::milliseconds(3000), [&] { return engine.playheadTick() >= 0; }));
}

TEST_F(SdlAudioDeviceTest, OpensOnceAndReportsItsRate) {
  struct Silent final : RenderSource {
    void renderAudio(float* const*, int, int) noexcept override {}
  } source;
  const auto device = makeSdlAudioDevice();
  const auto first = device->open(source);
  ASSERT_TRUE(first) << first.error();
  // A second open must succeed and report the first one's rate; opening alone does not start the
  // device.
  const auto second = device->open(source);
  ASSERT_TRUE(second);
  EXPECT_EQ(second.value(), first.value());
  EXPECT_FALSE(device->isRunning());
  EXPECT_FALSE(device->start());
  EXPECT_TRUE(device->isRunning());
  device->pause();
  EXPECT_FALSE(device->isRunning());
}

TEST_F(SdlAudioDeviceTest, AClosedDeviceOpensAndPullsAgain) {
  struct Counting final : RenderSource {
    // Atomic because the device's thread counts while the test thread reads.
    std::atomic<int> blocks{0};
    void renderAudio(float* const*, int, int) noexcept override { ++blocks; }
  } source;
  const auto device = makeSdlAudioDevice();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(device->open(source));
    EXPECT_FALSE(device->start());
    // The count carries over from round 0, so growth is measured from here; comparing with zero
    // would let round 1 pass on the first round's blocks.
    const int before = source.blocks.load();
    EXPECT_TRUE(within(std::chrono::milliseconds(3000), [&] { return source.blocks.load() > before; }));
    device->close();
    EXPECT_FALSE(device->isRunning());
    const int closedAt = source.blocks.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(source.blocks.load(), closedAt) << "nothing pulls once closed";
  }
}

TEST_F(SdlAudioDeviceTest, AMissingDriverIsADescribedFailure) {
  ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  struct Silent final : RenderSource {
    void renderAudio(float* const*, int, int) noexcept override {}
  } source;
  const auto device = makeSdlAudioDevice();
  const auto opened = device->open(source);
  ASSERT_FALSE(opened);
  EXPECT_FALSE(opened.error().empty());
  // With no device open, start() must return an error.
  EXPECT_TRUE(device->start().has_value());
}

}  // namespace
}  // namespace varkoon
