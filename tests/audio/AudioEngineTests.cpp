#include "audio/AudioEngine.hpp"

#include <gtest/gtest.h>

#include "FakeAudioDevice.hpp"
#include "Songs.hpp"

namespace varkoon {
namespace {

using testing::FakeAudioDevice;
using testing::FakeDeviceState;
using testing::note;
using testing::pullBlock;

Project song(bool loop = true) {
  Project p = testing::emptySong(4, loop);
  p.channels[0].notes.push_back(note(69, 0, 64));
  return p;
}

class AudioEngineTest : public ::testing::Test {
 protected:
  AudioEngine& engine() {
    if (!engine_) engine_ = std::make_unique<AudioEngine>(std::make_unique<FakeAudioDevice>(device));
    return *engine_;
  }
  int64_t tickAfter(int frames) {
    (void)pullBlock(device, frames);
    return engine().playheadTick();
  }

  FakeDeviceState device;

 private:
  std::unique_ptr<AudioEngine> engine_;
};

TEST_F(AudioEngineTest, NewEngineIsUnprepared) {
  EXPECT_FALSE(engine().configured());
  EXPECT_FALSE(engine().isPlaying());
  EXPECT_EQ(engine().sampleRate(), 44100);
  EXPECT_EQ(engine().playheadTick(), -1);
  EXPECT_FALSE(engine().isFinished());
  EXPECT_EQ(device.opens, 0);
}

TEST_F(AudioEngineTest, PreparingTwiceOpensTheDeviceOnce) {
  engine().prepare(song());
  engine().prepare(song());
  EXPECT_TRUE(engine().configured());
  EXPECT_EQ(device.opens, 1);
  EXPECT_EQ(device.starts, 0);
  EXPECT_FALSE(engine().isPlaying());
}

TEST_F(AudioEngineTest, RendersAtTheDevicesRate) {
  const struct {
    double reported, used;
    int tickOneStarts;
  } cases[] = {{48000, 48000, 6000}, {0, 44100, 5513}, {22050, 22050, 2757}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reported);
    FakeDeviceState state;
    state.rate = c.reported;
    AudioEngine engine(std::make_unique<FakeAudioDevice>(state));
    engine.play(song());
    EXPECT_EQ(engine.sampleRate(), c.used);
    (void)pullBlock(state, c.tickOneStarts);
    EXPECT_EQ(engine.playheadTick(), 0);
    (void)pullBlock(state, 1);
    EXPECT_EQ(engine.playheadTick(), 1);
  }
}

TEST_F(AudioEngineTest, PlayheadIsMinusOneUntilTheFirstBlockAndAfterStop) {
  engine().prepare(song());
  engine().play(song());
  EXPECT_TRUE(engine().isPlaying());
  EXPECT_EQ(device.starts, 1);
  EXPECT_EQ(engine().playheadTick(), -1);
  EXPECT_EQ(tickAfter(512), 0);
  EXPECT_EQ(tickAfter(6000), 1);
  engine().stop();
  EXPECT_FALSE(engine().isPlaying());
  EXPECT_EQ(device.pauses, 1);
  EXPECT_EQ(engine().playheadTick(), -1);
}

TEST_F(AudioEngineTest, PlayingAgainRestartsFromTickZeroOnTheRunningDevice) {
  engine().play(song());
  EXPECT_EQ(tickAfter(30000), 5);
  Project edited = song();
  edited.channels[1].notes.push_back(note(60, 0, 1));
  engine().play(edited);
  EXPECT_EQ(engine().playheadTick(), -1);
  EXPECT_EQ(device.starts, 1) << "the device keeps running";
  EXPECT_EQ(device.pauses, 0);
  EXPECT_EQ(tickAfter(100), 0);
}

TEST_F(AudioEngineTest, StopBeforePlayOnlyResetsTheCore) {
  engine().prepare(song());
  engine().stop();
  EXPECT_EQ(device.starts, 0);
  EXPECT_EQ(device.pauses, 0);
  EXPECT_FALSE(engine().isPlaying());
  EXPECT_EQ(engine().playheadTick(), -1);
}

TEST_F(AudioEngineTest, BothChannelsCarryTheSameSamples) {
  engine().play(song());
  for (const int frames : {512, 1, 1000}) {
    const auto block = pullBlock(device, frames);
    EXPECT_EQ(block[0], block[1]);
  }
  const auto block = pullBlock(device, 4096);
  EXPECT_EQ(block[0], block[1]);
  EXPECT_NE(block[0], std::vector<float>(4096, 0.0f));
}

TEST_F(AudioEngineTest, ABlockWithoutUsableBuffersWritesNothing) {
  engine().play(song());
  std::vector<float> right(64, 3.0f);
  float* const noFirst[2] = {nullptr, right.data()};
  device.source->renderAudio(noFirst, 2, 64);
  device.source->renderAudio(nullptr, 0, 64);
  EXPECT_EQ(right, std::vector<float>(64, 3.0f));
  EXPECT_EQ(engine().playheadTick(), -1);
}

TEST_F(AudioEngineTest, EditsAreHeardWithoutARestart) {
  engine().play(song());
  EXPECT_EQ(tickAfter(30000), 5);
  Project quiet = song();
  quiet.channels[0].muted = true;
  engine().update(quiet);
  (void)pullBlock(device, 5000);
  const auto block = pullBlock(device, 1000);
  EXPECT_EQ(engine().playheadTick(), 6);
  for (const float s : block[0]) EXPECT_LT(std::abs(s), 1e-3f);
}

TEST_F(AudioEngineTest, ANonLoopingSongFinishes) {
  engine().play(song(false));
  EXPECT_FALSE(engine().isFinished());
  for (int i = 0; i < 40 && !engine().isFinished(); ++i) (void)pullBlock(device, 10000);
  EXPECT_TRUE(engine().isFinished());
  EXPECT_EQ(engine().playheadTick(), -1);
  engine().play(song(false));
  EXPECT_FALSE(engine().isFinished()) << "a new start is not finished";
}

TEST_F(AudioEngineTest, AFailedStartWritesOneLogLine) {
  const struct {
    const char* name;
    std::optional<std::string> openError, startError;
    int opensAfterTwoPlays;
  } cases[] = {{"open", "no such device", std::nullopt, 3}, {"start", std::nullopt, "device busy", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeDeviceState state;
    state.openError = c.openError;
    state.startError = c.startError;
    AudioEngine engine(std::make_unique<FakeAudioDevice>(state));
    ::testing::internal::CaptureStderr();
    engine.prepare(song());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "preparing stays quiet";
    ::testing::internal::CaptureStderr();
    engine.play(song());
    const std::string description = c.openError ? *c.openError : *c.startError;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Varkoon: audio engine failed to start — " + description + "\n");
    EXPECT_FALSE(engine.isPlaying());
    EXPECT_EQ(engine.playheadTick(), -1);
    engine.update(song());  // there is always a core to take edits
    ::testing::internal::CaptureStderr();
    engine.play(song());
    (void)::testing::internal::GetCapturedStderr();
    EXPECT_EQ(state.opens, c.opensAfterTwoPlays);
  }
}

TEST_F(AudioEngineTest, ADeviceThatOpensLaterIsUsed) {
  device.openError = "not yet";
  engine().prepare(song());
  EXPECT_FALSE(engine().configured());
  device.openError.reset();
  device.rate = 48000;
  ::testing::internal::CaptureStderr();
  engine().play(song());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(engine().configured());
  EXPECT_TRUE(engine().isPlaying());
  EXPECT_EQ(engine().sampleRate(), 48000);
  EXPECT_EQ(tickAfter(6001), 1);
}

}  // namespace
}  // namespace varkoon
