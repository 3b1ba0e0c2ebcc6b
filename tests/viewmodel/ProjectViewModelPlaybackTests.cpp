#include <gtest/gtest.h>

#include "viewmodel/ProjectViewModel.hpp"
#include "viewmodel/support/SignalRecorder.hpp"
#include "viewmodel/support/ViewModelHarness.hpp"

namespace varkoon {
namespace {

using testkit::SignalRecorder;
using testkit::ViewModelHarness;

constexpr int blockFrames = 512;

Project oneBarSong(bool loop) {
  Project p;
  p.bars = 1;
  p.loop = loop;
  p.tempo = 300;  // short ticks keep the renders small
  p.channels[0].notesToEdit(0) = {Note{.pitch = 69, .start = 0, .length = 2}};
  return p;
}

class ProjectViewModelPlayback : public ::testing::Test {
 protected:
  void renderAndTick() {
    h.device->render(blockFrames);
    h.clock->advance(ProjectViewModel::playheadInterval);
  }

  ViewModelHarness h{oneBarSong(false)};
  ProjectViewModel& vm = *h.vm;
};

TEST_F(ProjectViewModelPlayback, PlayStartsTheTimerAndTheFirstFiringSetsThePlayhead) {
  SignalRecorder recorder(vm);
  vm.play();
  EXPECT_TRUE(vm.isPlaying());
  EXPECT_NE(vm.playheadTimer(), nullptr);
  EXPECT_EQ(vm.playhead(), -1) << "play does not set the playhead itself";
  EXPECT_EQ(recorder.firedNames(), (std::vector<std::string>{"isPlaying", "playheadTimer"}));

  renderAndTick();
  EXPECT_EQ(vm.playhead(), 0);
  recorder.reset();
  h.clock->advance(ProjectViewModel::playheadInterval);
  EXPECT_FALSE(recorder.fired("playhead")) << "an unchanged tick notifies nobody";
}

TEST_F(ProjectViewModelPlayback, FailingStartSetsTheAlertAndStaysStopped) {
  h.device->startError = "no device";
  vm.play();
  EXPECT_FALSE(vm.isPlaying());
  EXPECT_EQ(vm.playhead(), -1);
  EXPECT_EQ(vm.playheadTimer(), nullptr);
  EXPECT_EQ(h.clock->repeatingCount(), 0u);
  EXPECT_EQ(vm.alertMessage(), "Could not start the audio engine.");
}

TEST_F(ProjectViewModelPlayback, OutputThatWentAwayAndWillNotRestartEndsPlayback) {
  vm.play();
  renderAndTick();
  h.device->lose();
  h.device->startError = "device gone";
  vm.play();
  EXPECT_FALSE(vm.isPlaying());
  EXPECT_EQ(vm.playhead(), -1);
  EXPECT_EQ(h.clock->repeatingCount(), 0u);
  EXPECT_EQ(vm.alertMessage(), "Could not start the audio engine.");
}

TEST_F(ProjectViewModelPlayback, PlayWhilePlayingRestartsWithOneTimer) {
  vm.play();
  for (int i = 0; i < 20; ++i) renderAndTick();
  ASSERT_GT(vm.playhead(), 0);
  vm.play();
  EXPECT_EQ(h.clock->repeatingCount(), 1u);
  renderAndTick();
  EXPECT_EQ(vm.playhead(), 0);
  EXPECT_EQ(h.device->starts, 1) << "the running device is not started again";
}

TEST_F(ProjectViewModelPlayback, StopTwiceIsHarmlessAndTheSecondNotifiesNobody) {
  vm.play();
  renderAndTick();
  vm.stop();
  EXPECT_FALSE(vm.isPlaying());
  EXPECT_EQ(vm.playhead(), -1);
  EXPECT_EQ(vm.playheadTimer(), nullptr);
  EXPECT_EQ(h.clock->repeatingCount(), 0u);
  SignalRecorder recorder(vm);
  vm.stop();
  EXPECT_TRUE(recorder.firedNames().empty());
}

TEST_F(ProjectViewModelPlayback, NonLoopingSongStopsWithinOneTickOfItsEnd) {
  vm.play();
  int blocks = 0;
  while (!vm.audio().isFinished() && blocks < 2000) {
    h.device->render(blockFrames);
    ++blocks;
  }
  ASSERT_TRUE(vm.audio().isFinished());
  EXPECT_TRUE(vm.isPlaying()) << "nothing stops before the timer fires";
  h.clock->advance(ProjectViewModel::playheadInterval);
  EXPECT_FALSE(vm.isPlaying());
  EXPECT_EQ(vm.playhead(), -1);
  EXPECT_EQ(vm.playheadTimer(), nullptr);
  EXPECT_EQ(h.clock->repeatingCount(), 0u);
}

TEST(ProjectViewModelLoopedPlayback, PlayheadWrapsAndNeverStops) {
  ViewModelHarness h(oneBarSong(true));
  auto& vm = *h.vm;
  vm.play();
  int64_t highest = -1;
  bool wrapped = false;
  for (int i = 0; i < 400; ++i) {
    h.device->render(blockFrames);
    h.clock->advance(ProjectViewModel::playheadInterval);
    wrapped = wrapped || (highest == 15 && vm.playhead() < highest);
    highest = std::max(highest, vm.playhead());
  }
  EXPECT_EQ(highest, 15);
  EXPECT_TRUE(wrapped);
  EXPECT_TRUE(vm.isPlaying());
}

TEST_F(ProjectViewModelPlayback, EditsWhilePlayingKeepPlayingAndTurningLoopOnKeepsItGoing) {
  vm.play();
  renderAndTick();
  vm.setVolume(3, 0);
  vm.addNote(72, 8);
  vm.toggleLoop();
  for (int i = 0; i < 400; ++i) renderAndTick();
  EXPECT_TRUE(vm.isPlaying());
  EXPECT_EQ(h.device->starts, 1);
  EXPECT_GE(vm.playhead(), 0);
}

}  // namespace
}  // namespace varkoon
