/*
 * Checks how auditions, song playback and the preview settings share one audio device, from the
 * first sound to the device's pause and close. The harness replaces the device and the main loop
 * with ones the tests move by hand: render produces audio, and advancing the clock runs the
 * timers. The two are independent, so a test that waits for the device to pause has to move both
 * together. The settings tests build their view models on a shared MemorySettings instead, to see
 * what outlives one of them.
 */
#include "viewmodel/playback/Transport.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/Audition.hpp"
#include "audio/ToneAnalysis.hpp"
#include "viewmodel/ProjectViewModel.hpp"
#include "viewmodel/support/MemorySettings.hpp"
#include "viewmodel/support/SignalRecorder.hpp"
#include "viewmodel/support/ViewModelHarness.hpp"

namespace varkoon {
namespace {

using testkit::MemorySettings;
using testkit::SignalRecorder;
using testkit::ViewModelHarness;

constexpr int blockFrames = 512;
constexpr double rate = 44100;

// Each channel is set up differently, and channel 3 is muted, so the audition test also shows that
// a muted channel can be heard when auditioned.
Project songWithNotes() {
  Project p;
  p.channels[0].notesToEdit(0) = {Note{.pitch = 60, .start = 0, .length = 4}};
  p.channels[1].duty = Duty::d125;
  p.channels[2].wave = WavePreset::soft;
  p.channels[3].muted = true;
  return p;
}

class TransportAudition : public ::testing::Test {
 protected:
  // The left channel of `blocks` blocks pulled from the device.
  std::vector<float> listen(int blocks) {
    std::vector<float> heard;
    for (int i = 0; i < blocks; ++i) {
      h.device->render(blockFrames);
      heard.insert(heard.end(), h.device->left().begin(), h.device->left().end());
    }
    return heard;
  }

  // Must be declared before vm, which is bound to the view model inside it.
  ViewModelHarness h{songWithNotes()};
  ProjectViewModel& vm = *h.vm;
};

TEST_F(TransportAudition, SoundsThePitchOnTheSelectedChannelAndChangesNothingElse) {
  const struct {
    size_t channel;
    int64_t pitch;
    bool tonal;
  } cases[] = {{0, 69, true}, {1, 76, true}, {2, 57, true}, {3, 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.channel);
    vm.setSelectedChannelIndex(c.channel);
    const Project before = vm.project();
    // Created after the channel is selected, so that only signals caused by the audition itself
    // would be recorded.
    SignalRecorder recorder(vm);
    vm.audition(c.pitch);
    EXPECT_TRUE(recorder.firedNames().empty()) << "the song, its history and the selection stay";
    EXPECT_EQ(vm.project(), before);
    EXPECT_FALSE(vm.canUndo());
    EXPECT_FALSE(vm.hasUnsavedChanges());
    const auto heard = listen(8);
    EXPECT_EQ(testkit::firstSound(heard), 0u) << "heard from the first frame of the next block";
    const double expected = testkit::equalTemperament(static_cast<int>(c.pitch));
    // Channel 3 has no steady pitch to measure, so for it only the start of the sound is checked.
    // The others must lie within 2 percent of the expected frequency.
    if (c.tonal) {
      EXPECT_NEAR(testkit::zeroCrossingRate(heard, 1024, 2048, rate), expected, 0.02 * expected);
    }
    // The 100 blocks that follow last about 1.16 s, enough for this sound to fade out, so that the
    // next case's first frame holds its own sound and not this one's tail.
    vm.endAudition();
    (void)listen(100);
  }
  EXPECT_FALSE(vm.isPlaying());
  EXPECT_EQ(vm.playhead(), -1);
}

TEST_F(TransportAudition, ReleaseFadesAndTheDevicePausesAfterASecondOfSilence) {
  vm.audition(64);
  EXPECT_EQ(h.device->starts, 1);
  EXPECT_TRUE(h.device->isRunning());
  (void)listen(20);
  vm.endAudition();
  const auto tail = listen(10);
  // The sound may go on for the shortest length an audition is given plus 30 ms of fade; beyond
  // that the tail must be silent.
  EXPECT_LT(testkit::endOfSound(tail), static_cast<size_t>((Audition::shortestSound + 0.03) * rate) + 1);
  // Render and let the clock run alongside, as the device and the main loop
  // do: the watch pauses the device a second after the sound ended.
  int blocks = 0;
  for (; blocks < 200 && h.device->isRunning(); ++blocks) {
    (void)listen(1);
    // Advances by the length of the block just rendered, about 11.6 ms, so that the audio and the
    // timers stay in step.
    h.clock->advance(blockFrames / rate);
  }
  // A second is about 86 blocks. The silence may have begun during the 10 blocks of tail rendered
  // before the loop, hence 76 as the lower bound. The upper one adds one check interval, since the
  // watch notices the silence only when it next looks.
  EXPECT_GE(blocks, static_cast<int>(rate / blockFrames) - 10);
  EXPECT_LE(blocks, static_cast<int>((1.0 + Transport::idleCheckInterval) * rate / blockFrames) + 2);
  EXPECT_EQ(h.device->pauses, 1);
  EXPECT_EQ(h.clock->repeatingCount(), 0u) << "the watch ends with the pause";
}

// An idle editor lets the device go, however it became idle, and opens it
// again for the next sound.
TEST_F(TransportAudition, ThePausedDeviceClosesAfterTenSecondsAndOpensForTheNextSound) {
  const struct {
    const char* name;
    void (*makeIdle)(ViewModelHarness&);
  } cases[] = {
      {"just opened", [](ViewModelHarness&) {}},
      {"stopped", [](ViewModelHarness& h) {
         h.vm->play();
         h.device->render(blockFrames);
         h.vm->stop();
       }},
      {"audition over", [](ViewModelHarness& h) {
         h.vm->audition(64);
         h.vm->endAudition();
         // The limit of 200 blocks, about 2.3 s, ends the loop even if the device never pauses;
         // the assertion after makeIdle then reports it.
         for (int i = 0; i < 200 && h.device->isRunning(); ++i) {
           h.device->render(blockFrames);
           h.clock->advance(blockFrames / rate);
         }
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new harness for each case, since the closes are counted from zero and the wait must start
    // from this case's own way of becoming idle.
    ViewModelHarness idle(songWithNotes());
    c.makeIdle(idle);
    ASSERT_FALSE(idle.device->isRunning());
    // Stops 0.1 s short of the limit, then steps 0.1 s past it, so closing too early and closing
    // too late both fail.
    idle.clock->advance(Transport::pausedBeforeClose - 0.1);
    EXPECT_EQ(idle.device->closes, 0);
    idle.clock->advance(0.2);
    EXPECT_EQ(idle.device->closes, 1);
    EXPECT_EQ(idle.clock->pendingCount(), 0u) << "nothing wakes the idle editor";
    idle.vm->audition(64);
    EXPECT_TRUE(idle.device->isRunning());
    idle.device->render(blockFrames);
    // Reopening must cost nothing audible: the first block after it sounds from frame 0.
    EXPECT_EQ(testkit::firstSound(idle.device->left()), 0u);
  }
}

// With a wait of 10 s: 5 s idle, 10 s of playing, 5 s stopped, then the audition and 5.1 s more.
// Had the audition not ended the wait begun by stop, 10.1 s would have passed and the device would
// be closed. No block is rendered, so the audition never gets to its end.
TEST_F(TransportAudition, SoundWithinTheTenSecondsKeepsTheDeviceOpen) {
  h.clock->advance(Transport::pausedBeforeClose / 2);
  vm.play();
  h.clock->advance(Transport::pausedBeforeClose);
  EXPECT_EQ(h.device->closes, 0) << "playing";
  vm.stop();
  h.clock->advance(Transport::pausedBeforeClose / 2);
  vm.audition(64);
  vm.endAudition();
  h.clock->advance(Transport::pausedBeforeClose / 2 + 0.1);
  EXPECT_EQ(h.device->closes, 0) << "the audition's device has not paused yet";
}

TEST_F(TransportAudition, StoppingWhileAnAuditionSoundsHandsTheDeviceToTheWatch) {
  vm.play();
  (void)listen(4);
  vm.audition(70);
  (void)listen(4);
  vm.stop();
  EXPECT_TRUE(h.device->isRunning());
  // Stop ends the timer that serves playback but may not pause the device under the audition, so
  // the watch takes over and pauses it once the sound is gone.
  EXPECT_EQ(h.clock->repeatingCount(), 1u) << "only the idle watch";
  vm.endAudition();
  for (int i = 0; i < 400 && h.device->isRunning(); ++i) {
    (void)listen(1);
    h.clock->advance(blockFrames / rate);
  }
  EXPECT_FALSE(h.device->isRunning());
  EXPECT_EQ(h.clock->repeatingCount(), 0u);
  // The device is already paused here, so there is nothing left to watch.
  vm.stop();
  EXPECT_EQ(h.clock->repeatingCount(), 0u) << "a second stop starts nothing";
}

// Two copies of the song run in lockstep, and only one gets an audition, from block 10 up to block
// 200. Comparing the playheads after each block finds the first one at which the audition disturbs
// the song.
TEST_F(TransportAudition, TheSongPlaysOnUnchangedUnderAnAudition) {
  ViewModelHarness plain(songWithNotes());
  vm.play();
  plain.vm->play();
  for (int i = 0; i < 300; ++i) {
    if (i == 10) vm.audition(80);
    if (i == 200) vm.endAudition();
    h.device->render(blockFrames);
    plain.device->render(blockFrames);
    h.clock->advance(ProjectViewModel::playheadInterval);
    plain.clock->advance(ProjectViewModel::playheadInterval);
    ASSERT_EQ(vm.playhead(), plain.vm->playhead()) << i;
  }
  EXPECT_TRUE(vm.isPlaying());
  EXPECT_EQ(h.clock->repeatingCount(), 1u) << "no idle watch while playing";
}

TEST_F(TransportAudition, PreviewNotesOffIsSilentAndLetsAHeldSoundGo) {
  EXPECT_TRUE(vm.previewNotes()) << "on by default";
  vm.audition(60);
  (void)listen(4);
  SignalRecorder recorder(vm);
  vm.setPreviewNotes(false);
  // Repeats the value already set, which must not fire the signal again.
  vm.setPreviewNotes(false);
  EXPECT_EQ(recorder.count("previewNotes"), 1);
  EXPECT_LE(testkit::endOfSound(listen(10)), static_cast<size_t>(0.03 * rate) + 1) << "released at once";
  vm.audition(72);
  // An end of sound at 0 means that all ten blocks are silent: with the preview off the audition
  // does nothing.
  EXPECT_EQ(testkit::endOfSound(listen(10)), 0u);
  vm.setPreviewNotes(true);
  vm.audition(72);
  EXPECT_NE(testkit::endOfSound(listen(2)), 0u);
}

// The preview is off before the first audition, so the device must not even start, unlike in the
// test above, where it already runs.
TEST(TransportAuditionWithoutSound, PreviewNotesOffNeverStartsTheDevice) {
  ViewModelHarness h;
  h.vm->setPreviewNotes(false);
  h.vm->audition(60);
  h.vm->endAudition();
  EXPECT_EQ(h.device->starts, 0);
  EXPECT_EQ(h.clock->repeatingCount(), 0u);
}

// The settings are passed by pointer and stay the caller's. They must outlive the view model, and
// a second one can be built on the same values.
std::unique_ptr<ProjectViewModel> viewModelWith(MemorySettings& settings) {
  return std::make_unique<ProjectViewModel>(
      Project(), std::nullopt,
      ProjectViewModel::Ports{std::make_unique<testkit::FakeAudioDevice>(), std::make_unique<testkit::ManualMainLoop>(),
                              std::make_unique<testkit::ScriptedDialogs>(), &settings});
}

TEST(TransportSettings, PreviewNotesIsKeptAndFollowPlayheadStartsOnEveryTime) {
  MemorySettings settings;
  {
    // The inner block destroys this view model before the next is built, so the second one can
    // know the preview setting only from the stored values.
    auto vm = viewModelWith(settings);
    EXPECT_TRUE(vm->previewNotes()) << "on when nothing is stored";
    EXPECT_TRUE(settings.values.empty()) << "nothing is written until the user changes it";
    vm->setPreviewNotes(false);
    vm->setFollowPlayhead(false);
  }
  // Both settings were turned off, but only the preview is stored; that is why followPlayhead is
  // on again in the next view model.
  EXPECT_EQ(settings.values, (decltype(settings.values){{Transport::previewNotesKey, "false"}}));
  auto vm = viewModelWith(settings);
  EXPECT_FALSE(vm->previewNotes());
  EXPECT_TRUE(vm->followPlayhead());
  SignalRecorder recorder(*vm);
  vm->setFollowPlayhead(false);
  vm->setFollowPlayhead(false);
  vm->setPreviewNotes(true);
  EXPECT_EQ(recorder.count("followPlayhead"), 1);
  EXPECT_EQ(recorder.count("previewNotes"), 1);
  EXPECT_EQ(settings.flag(Transport::previewNotesKey), true);
}

}  // namespace
}  // namespace varkoon
