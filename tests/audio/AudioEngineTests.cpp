/*
 * Checks how an audio engine drives its output device, with a fake device in place of real sound
 * hardware. No clock runs here: a song moves on only when a test pulls frames from the device, so
 * positions, fades and idle times are all counted in frames. Most tests prepare or play a song,
 * pull blocks and then compare the samples, the playhead and the fake's counts of opens, starts,
 * pauses and closes. Where the exact sound matters, a second engine with its own fake gets the
 * same pulls and serves as the reference.
 */
#include "audio/AudioEngine.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "support/FakeAudioDevice.hpp"
#include "Songs.hpp"
#include "ToneAnalysis.hpp"
#include "audio/Audition.hpp"
#include "audio/AuditionQueue.hpp"
#include "export/WAVExporter.hpp"
#include "files/FileRead.hpp"
#include "support/TempDir.hpp"

namespace varkoon {
namespace {

using testkit::FakeAudioDevice;
using testkit::note;
using testkit::pullBlock;
using testkit::firstSound;

// The one note starts at tick 0 and lasts 64 ticks, 352,800 frames at 44.1 kHz, so tests that pull
// less than that hear a steady tone. Pitch 69 is the 440 Hz that the frequency checks expect.
Project song(bool loop = true) {
  Project p = testkit::emptySong(4, loop);
  p.channels[0].notesToEdit(0).push_back(note(69, 0, 64));
  return p;
}

// The engine takes ownership of the fake, while tests keep reaching it through `device`. That
// reference is good only as long as the engine holds the object.
class AudioEngineTest : public ::testing::Test {
 protected:
  // Built on the first call, which empties `owned_`. A test can therefore set up `device`, such as
  // an open error, before the engine exists.
  AudioEngine& engine() {
    if (!engine_) engine_ = std::make_unique<AudioEngine>(std::move(owned_));
    return *engine_;
  }
  // The frames add up over calls: 512 and then 6000 leave the song at frame 6512, which is in tick
  // 1.
  int64_t tickAfter(int frames) {
    (void)pullBlock(device, frames);
    return engine().playheadTick();
  }

  std::unique_ptr<FakeAudioDevice> owned_ = std::make_unique<FakeAudioDevice>();
  // Must be declared after `owned_`, since members are initialized in order and this binds to the
  // object it points to. Moving the pointer into the engine later does not move the object, so the
  // reference holds.
  FakeAudioDevice& device = *owned_;

 private:
  std::unique_ptr<AudioEngine> engine_;
};

// Construction alone must not touch the device. Until one is open the engine reports 44100 Hz, and
// -1 stands for no playhead.
TEST_F(AudioEngineTest, NewEngineIsUnprepared) {
  EXPECT_FALSE(engine().configured());
  EXPECT_FALSE(engine().isPlaying());
  EXPECT_EQ(engine().sampleRate(), 44100);
  EXPECT_EQ(engine().playheadTick(), -1);
  EXPECT_FALSE(engine().isFinished());
  EXPECT_EQ(device.opens, 0);
}

// Preparing opens the device but does not start it, and a second call finds it open already.
TEST_F(AudioEngineTest, PreparingTwiceOpensTheDeviceOnce) {
  engine().prepare(song());
  engine().prepare(song());
  EXPECT_TRUE(engine().configured());
  EXPECT_EQ(device.opens, 1);
  EXPECT_EQ(device.starts, 0);
  EXPECT_FALSE(engine().isPlaying());
}

// These songs run at eight ticks a second, so tick 1 begins at rate / 8 frames, rounded up to a
// whole frame: 48000 / 8 = 6000, 44100 / 8 = 5512.5 gives 5513, and 22050 / 8 = 2756.25 gives
// 2757. A reported rate of 0 falls back to 44100.
TEST_F(AudioEngineTest, RendersAtTheDevicesRate) {
  const struct {
    double reported, used;
    int tickOneStarts;
  } cases[] = {{48000, 48000, 6000}, {0, 44100, 5513}, {22050, 22050, 2757}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reported);
    auto stateOwned = std::make_unique<FakeAudioDevice>();
    auto& state = *stateOwned;
    state.rate = c.reported;
    AudioEngine engine(std::move(stateOwned));
    engine.play(song());
    EXPECT_EQ(engine.sampleRate(), c.used);
    (void)pullBlock(state, c.tickOneStarts);
    // The playhead is the tick of the last frame rendered. After 6000 frames that is frame 5999,
    // still in tick 0; one frame more enters tick 1.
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
  // The device runs already, but the position is unknown until it asks for a block.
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
  // 30000 / 5512.5 is 5.4, so the song is well away from the start when it is played again.
  EXPECT_EQ(tickAfter(30000), 5);
  Project edited = song();
  edited.channels[1].notesToEdit(0).push_back(note(60, 0, 1));
  engine().play(edited);
  // The old position must be gone at once, not only when the next block is rendered.
  EXPECT_EQ(engine().playheadTick(), -1);
  EXPECT_EQ(device.starts, 1) << "the device keeps running";
  EXPECT_EQ(device.pauses, 0);
  EXPECT_EQ(tickAfter(100), 0);
}

// A stop leaves a silence and a rewind waiting for the next block; the next
// play must carry out both at once, not cut its own first notes a block later.
TEST_F(AudioEngineTest, PlayingAfterAStopSoundsLikeTheFirstPlay) {
  const Project p = song();
  auto freshDeviceOwned = std::make_unique<FakeAudioDevice>();
  auto& freshDevice = *freshDeviceOwned;
  AudioEngine fresh(std::move(freshDeviceOwned));
  fresh.play(p);
  engine().play(p);
  (void)pullBlock(device, 3000);
  engine().stop();
  engine().play(p);
  // Samples are compared exactly and over several blocks, because a silence or rewind carried out
  // one block late would show only in the second.
  for (int block = 0; block < 4; ++block) {
    SCOPED_TRACE(block);
    EXPECT_EQ(pullBlock(device, 512)[0], pullBlock(freshDevice, 512)[0]);
    EXPECT_EQ(engine().playheadTick(), fresh.playheadTick());
  }
}

// A device that was never started must not be paused, so the count of pauses stays zero.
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
  // Odd sizes, even a single frame, must not let the two channels drift apart.
  for (const int frames : {512, 1, 1000}) {
    const auto block = pullBlock(device, frames);
    EXPECT_EQ(block[0], block[1]);
  }
  const auto block = pullBlock(device, 4096);
  EXPECT_EQ(block[0], block[1]);
  // Guards the comparisons above, which two silent channels would pass as well.
  EXPECT_NE(block[0], std::vector<float>(4096, 0.0f));
}

TEST_F(AudioEngineTest, ABlockWithoutUsableBuffersWritesNothing) {
  engine().play(song());
  // Filled with 3.0, a value outside the -1 to 1 range of samples, so that even a write of silence
  // would be noticed.
  std::vector<float> right(64, 3.0f);
  float* const noFirst[2] = {nullptr, right.data()};
  device.source->renderAudio(noFirst, 2, 64);
  device.source->renderAudio(nullptr, 0, 64);
  EXPECT_EQ(right, std::vector<float>(64, 3.0f));
  // Such a block does not count as played either: the song has not moved from its start.
  EXPECT_EQ(engine().playheadTick(), -1);
}

TEST_F(AudioEngineTest, EditsAreHeardWithoutARestart) {
  engine().play(song());
  EXPECT_EQ(tickAfter(30000), 5);
  Project quiet = song();
  quiet.channels[0].muted = true;
  // Swaps in the edited song while the device runs. The 5000 frames pulled next give the sounding
  // note time to fade before the silence is measured.
  engine().update(quiet);
  (void)pullBlock(device, 5000);
  const auto block = pullBlock(device, 1000);
  // 36000 frames in all are 6.5 ticks, so the edit has kept the position instead of starting over.
  EXPECT_EQ(engine().playheadTick(), 6);
  for (const float s : block[0]) EXPECT_LT(std::abs(s), 1e-3f);
}

TEST_F(AudioEngineTest, ANonLoopingSongFinishes) {
  engine().play(song(false));
  EXPECT_FALSE(engine().isFinished());
  // The limit of 400,000 frames is longer than the note's 352,800, and it keeps the test from
  // hanging if the end is never reported.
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
    // A device that does not open is tried again each time: once by prepare and once by each of
    // two plays, three in all. One that opens but does not start stays open, so its count remains
    // 1.
    int opensAfterTwoPlays;
  } cases[] = {{"open", "no such device", std::nullopt, 3}, {"start", std::nullopt, "device busy", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto stateOwned = std::make_unique<FakeAudioDevice>();
    auto& state = *stateOwned;
    state.openError = c.openError;
    state.startError = c.startError;
    AudioEngine engine(std::move(stateOwned));
    ::testing::internal::CaptureStderr();
    engine.prepare(song());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "preparing stays quiet";
    EXPECT_EQ(engine.startFailure(), c.openError) << "but keeps why the device did not open";
    ::testing::internal::CaptureStderr();
    engine.play(song());
    const std::string description = c.openError ? *c.openError : *c.startError;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Varkoon: audio engine failed to start — " + description + "\n");
    EXPECT_EQ(engine.startFailure(), description);
    EXPECT_FALSE(engine.isPlaying());
    EXPECT_EQ(engine.playheadTick(), -1);
    engine.update(song());  // there is always a core to take edits
    ::testing::internal::CaptureStderr();
    // This second failure is there for the count of opens; its log line is captured only to keep
    // the test output quiet.
    engine.play(song());
    (void)::testing::internal::GetCapturedStderr();
    EXPECT_EQ(state.opens, c.opensAfterTwoPlays);
    state.openError = state.startError = std::nullopt;
    engine.play(song());
    EXPECT_TRUE(engine.isPlaying());
    EXPECT_EQ(engine.startFailure(), std::nullopt) << "a device that starts again clears the failure";
  }
}

// A failed open in prepare is not final: play tries again, takes the rate the device has by then
// and logs nothing, as the retry worked.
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

// Audition

constexpr int blockFrames = 512;

// Takes `a` by value so that a caller can move its growing buffer in and get it back without
// copying the samples.
std::vector<float> concatenated(std::vector<float> a, const std::vector<float>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(AudioEngineTest, AnAuditionStartsThePausedDeviceAndSoundsFromTheNextBlocksFirstFrame) {
  // Muting silences a channel in the song, but an audition of it must still be heard.
  for (const bool muted : {false, true}) {
    SCOPED_TRACE(muted ? "muted channel" : "audible channel");
    auto stateOwned = std::make_unique<FakeAudioDevice>();
    auto& state = *stateOwned;
    AudioEngine engine(std::move(stateOwned));
    Project p = song();
    p.channels[0].muted = muted;
    engine.prepare(p);
    EXPECT_FALSE(state.running) << "idle until something is to be heard";
    engine.audition(p.channels[0], 69);
    EXPECT_TRUE(state.running);
    EXPECT_EQ(state.starts, 1);
    const auto first = pullBlock(state, blockFrames);
    EXPECT_EQ(firstSound(first[0]), 0u) << "no frame of latency after the press";
    EXPECT_EQ(first[0], first[1]);
    const auto held = pullBlock(state, 4096)[0];
    // The tolerance of 8.8 Hz is 2% of 440.
    EXPECT_NEAR(testkit::zeroCrossingRate(held, 1024, 2048, 44100), 440.0, 8.8);
    EXPECT_EQ(engine.playheadTick(), -1) << "the song does not play";
    EXPECT_FALSE(engine.isPlaying());
  }
}

// pauseIfIdle answers whether the device still has to run. The engine depends on being asked again
// and again, and by the time the answer is false the device has been paused.
TEST_F(AudioEngineTest, TheDevicePausesOnceTheAuditionHasBeenSilentForASecond) {
  const Project p = song();
  engine().prepare(p);
  EXPECT_FALSE(engine().pauseIfIdle()) << "nothing runs, nothing to pause";
  engine().audition(p.channels[0], 60);
  int blocks = 0;
  for (; blocks < 40; ++blocks) (void)pullBlock(device, blockFrames);
  EXPECT_TRUE(engine().pauseIfIdle()) << "held";
  engine().endAudition();
  // The release is over within 0.05 s; a second of silence is 86 blocks more.
  for (; blocks < 40 + 85; ++blocks) {
    (void)pullBlock(device, blockFrames);
    ASSERT_TRUE(engine().pauseIfIdle()) << blocks;
  }
  // 100 blocks are 51,200 frames, or 1.16 s, enough for the release and the full second of
  // silence. The loop ends at the first false, and the last check shows that this came before the
  // limit.
  for (; blocks < 40 + 100 && engine().pauseIfIdle(); ++blocks) (void)pullBlock(device, blockFrames);
  EXPECT_FALSE(device.running);
  EXPECT_EQ(device.pauses, 1);
  EXPECT_LT(blocks, 40 + 100);
}

TEST_F(AudioEngineTest, PlaybackKeepsTheDeviceAndStopLeavesASoundingAuditionRunning) {
  const Project p = song();
  engine().play(p);
  engine().audition(p.channels[2], 57);
  for (int i = 0; i < 200; ++i) (void)pullBlock(device, blockFrames);
  EXPECT_TRUE(engine().pauseIfIdle()) << "the song plays";
  EXPECT_EQ(device.pauses, 0);
  // Pressed just before the stop, so no block has rendered it yet; stop must count it as sounding
  // all the same.
  engine().audition(p.channels[2], 58);
  engine().stop();
  EXPECT_TRUE(device.running) << "the audition still sounds";
  engine().endAudition();
  // Another 1.16 s, enough for the release and the second of silence. The whole test takes one
  // start and one pause.
  for (int i = 0; i < 100; ++i) (void)pullBlock(device, blockFrames);
  EXPECT_FALSE(engine().pauseIfIdle());
  EXPECT_EQ(device.starts, 1);
  EXPECT_EQ(device.pauses, 1);
}

// Closing for idleness and opening again: each way back sounds as before,
// and a device that comes back at another rate gets a core at that rate.
TEST_F(AudioEngineTest, AClosedDeviceOpensAgainOnPlayOrAudition) {
  const struct {
    const char* name;
    double rateOnReopening;
    bool play;
  } cases[] = {{"play", 44100, true}, {"audition", 44100, false}, {"play at 48 kHz", 48000, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto fake = std::make_unique<FakeAudioDevice>();
    auto& state = *fake;
    AudioEngine engine(std::move(fake));
    const Project p = song();
    engine.play(p);
    engine.closeIfPaused();
    EXPECT_EQ(state.closes, 0) << "a running device stays";
    engine.stop();
    engine.closeIfPaused();
    EXPECT_EQ(state.closes, 1);
    EXPECT_FALSE(engine.deviceOpen());
    // After closing, the device no longer refers to the engine, so no block can be pulled until it
    // is opened again.
    EXPECT_EQ(state.source, nullptr);
    state.rate = c.rateOnReopening;
    if (c.play)
      engine.play(p);
    else
      engine.audition(p.channels[0], 69);
    EXPECT_EQ(state.opens, 2);
    EXPECT_TRUE(engine.deviceOpen());
    EXPECT_TRUE(state.running);
    EXPECT_EQ(engine.sampleRate(), c.rateOnReopening);
    const auto heard = pullBlock(state, 4096)[0];
    EXPECT_EQ(firstSound(heard), 0u);
    // Measured at the new rate, this catches a core kept from before: one made for 44100 Hz and
    // played at 48000 would sound at about 479 Hz instead of 440.
    EXPECT_NEAR(testkit::zeroCrossingRate(heard, 1024, 2048, c.rateOnReopening), 440.0, 8.8);
  }
}

TEST_F(AudioEngineTest, ADeviceThatWillNotReopenIsSaidOnPlayAndSilentOnAudition) {
  const Project p = song();
  engine().prepare(p);
  engine().closeIfPaused();
  device.openError = "gone";
  // An audition tries to reopen the device as well. Its failure must leave the engine able to try
  // again on each later play.
  engine().audition(p.channels[0], 69);
  EXPECT_FALSE(device.running);
  ::testing::internal::CaptureStderr();
  engine().play(p);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("gone"), std::string::npos);
  EXPECT_FALSE(engine().isPlaying());
  device.openError.reset();
  engine().play(p);
  EXPECT_TRUE(engine().isPlaying());
}

// The same blocks with and without auditions: the song's samples and its
// playhead are untouched, and the difference is the audition voice alone.
TEST_F(AudioEngineTest, AnAuditionWhilePlayingOnlyAddsItsOwnVoice) {
  Project p = testkit::denseSong(1, 200);
  p.channels[3].volume = 15;
  auto plainDeviceOwned = std::make_unique<FakeAudioDevice>();
  auto& plainDevice = *plainDeviceOwned;
  AudioEngine plain(std::move(plainDeviceOwned));
  plain.play(p);
  engine().play(p);
  // The reference voice, run outside any engine. It gets the same presses and releases at the same
  // blocks, and it must have the engine's sample rate to match sample for sample.
  Audition alone(44100);
  const struct {
    int block;
    // The press at block 9 comes while the one from block 3 is still held, so it also covers one
    // audition replacing another.
    std::optional<int64_t> pitch;  // a press on the wave channel, or a release
  } script[] = {{3, 62}, {9, 64}, {30, std::nullopt}, {34, 50}, {40, std::nullopt}, {41, 0}};
  // Moves only forward, so the script must stay sorted by block; an entry out of order would hold
  // back all those after it.
  const auto* next = std::begin(script);
  for (int block = 0; block < 60; ++block) {
    for (; next != std::end(script) && next->block == block; ++next) {
      // Pitch 0 selects channel 3. An empty optional does not equal 0, so a release selects
      // channel 2, which it then leaves unused.
      const Channel& c = p.channels[next->pitch == 0 ? 3 : 2];
      if (next->pitch) {
        engine().audition(c, *next->pitch);
        alone.press({VoiceSound::of(c), RenderEvent{.pitch = *next->pitch, .velocity = 1.0f}});
      } else {
        engine().endAudition();
        alone.release();
      }
    }
    SCOPED_TRACE(block);
    const auto with = pullBlock(device, blockFrames)[0];
    const auto without = pullBlock(plainDevice, blockFrames)[0];
    std::vector<float> voice(blockFrames, 0.0f);
    alone.mixInto(voice.data(), blockFrames);
    for (size_t f = 0; f < with.size(); ++f) {
      // The voice is added to the finished song and the sum is clamped, so equality has to be
      // exact.
      ASSERT_EQ(with[f], std::clamp(without[f] + voice[f], -1.0f, 1.0f)) << f;
      // Without the clamp, to show that the mix stayed in range: a clipped sum would differ from
      // the voice by more than this rounding margin.
      ASSERT_NEAR(with[f] - without[f], voice[f], 1e-6f) << f;
    }
    // By block 5 the press from block 3 must sound, or the comparison would prove nothing.
    if (block == 5) {
      EXPECT_NE(voice, std::vector<float>(blockFrames, 0.0f));
    }
    EXPECT_EQ(engine().playheadTick(), plain.playheadTick());
    EXPECT_EQ(engine().isFinished(), plain.isFinished());
  }
}

TEST_F(AudioEngineTest, AnAuditionWhileStoppedLeavesTheSongWhereStopLeftIt) {
  const Project p = song();
  auto plainDeviceOwned = std::make_unique<FakeAudioDevice>();
  auto& plainDevice = *plainDeviceOwned;
  AudioEngine plain(std::move(plainDeviceOwned));
  for (AudioEngine* e : {&engine(), &plain}) e->play(p);
  (void)pullBlock(device, 20000);
  (void)pullBlock(plainDevice, 20000);
  for (AudioEngine* e : {&engine(), &plain}) e->stop();
  // Press and release both come before any block is pulled. The press must not be lost: a short
  // blip still sounds from the first frame.
  engine().audition(p.channels[1], 70);
  engine().endAudition();
  std::vector<float> heard;
  for (int i = 0; i < 20; ++i) heard = concatenated(std::move(heard), pullBlock(device, blockFrames)[0]);
  EXPECT_EQ(firstSound(heard), 0u);
  // 0.06 s is 2646 frames of the 10,240 pulled, so a song still sounding after the stop would be
  // noticed.
  EXPECT_LT(testkit::endOfSound(heard), 0.06 * 44100) << "the blip alone: the song stays quiet";
  // Only one of the two engines had the audition and the extra blocks, yet both must now restart
  // with the same samples and ticks.
  for (AudioEngine* e : {&engine(), &plain}) e->play(p);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(pullBlock(device, 3000)[0], pullBlock(plainDevice, 3000)[0]);
    EXPECT_EQ(engine().playheadTick(), plain.playheadTick());
  }
}

TEST_F(AudioEngineTest, AnExportMadeWhileAuditionsSoundIsByteIdentical) {
  const testkit::TempDir dir;
  const Project p = testkit::denseSong(2, 240);
  // The reference file, written before the engine plays anything. The exporter returns an error or
  // nothing, so false means it was written.
  ASSERT_FALSE(wav_exporter::exportProject(p, dir / "quiet.wav"));
  engine().play(p);
  std::atomic<bool> done{false};
  // Plays the part of the device's audio thread: blocks are rendered without a break while this
  // thread presses, exports and releases.
  std::thread pulling([&] {
    std::vector<float> left(blockFrames), right(blockFrames);
    float* const buffers[2] = {left.data(), right.data()};
    while (!done.load()) device.source->renderAudio(buffers, 2, blockFrames);
  });
  for (int i = 0; i < 3; ++i) {
    engine().audition(p.channels[static_cast<size_t>(i)], 60 + i);
    ASSERT_FALSE(wav_exporter::exportProject(p, dir / ("during" + std::to_string(i) + ".wav")));
    engine().endAudition();
  }
  done.store(true);
  // The thread uses `done` and the device's source by reference, so it has to end before either
  // goes away.
  pulling.join();
  const auto quiet = readWholeFile(dir / "quiet.wav");
  ASSERT_TRUE(quiet);
  for (int i = 0; i < 3; ++i) {
    const auto during = readWholeFile(dir / ("during" + std::to_string(i) + ".wav"));
    ASSERT_TRUE(during);
    EXPECT_TRUE(during.value() == quiet.value()) << i;
  }
}

// The press and the release must both be harmless with no open device, and there is nothing for
// pauseIfIdle to keep running.
TEST_F(AudioEngineTest, WithoutADeviceAnAuditionDoesNothing) {
  device.openError = "no device";
  const Project p = song();
  engine().prepare(p);
  engine().audition(p.channels[0], 69);
  engine().endAudition();
  EXPECT_EQ(device.starts, 0);
  EXPECT_FALSE(engine().pauseIfIdle());
}

}  // namespace
}  // namespace varkoon
