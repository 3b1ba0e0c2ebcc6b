/*
 * Checks how playback starts, stops, wraps and is followed on screen, with an audio device and a
 * clock that the tests move by hand. A step renders one block, which carries the song forward, and
 * then advances the clock, which fires the playhead timer that publishes the position. Rendering
 * without advancing therefore shows the state between two frames. A playhead of -1 means that no
 * position is shown, either because playback is stopped or because the timer has not fired since
 * play.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "viewmodel/ProjectViewModel.hpp"
#include "viewmodel/support/SignalRecorder.hpp"
#include "viewmodel/support/ViewModelHarness.hpp"

namespace varkoon {
namespace {

using testkit::SignalRecorder;
using testkit::ViewModelHarness;

constexpr int blockFrames = 512;

// The bar runs over ticks 0 to 15 and its note covers ticks 0 and 1, so the highest playhead a
// full pass can show is 15.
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
  // The block comes first so that the firing finds the song moved on; advancing alone would
  // publish the same tick again.
  void renderAndTick() {
    h.device->render(blockFrames);
    h.clock->advance(ProjectViewModel::playheadInterval);
  }

  // Must stay above vm: members are initialised in declaration order, and vm binds to what h
  // holds.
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
  // Clears the first firing's signals, so the check below sees just the firing that had no new
  // block before it.
  recorder.reset();
  h.clock->advance(ProjectViewModel::playheadInterval);
  EXPECT_FALSE(recorder.fired("playhead")) << "an unchanged tick notifies nobody";
}

// Play and Record both say why nothing sounds; the reason stays published
// until the device works again.
TEST_F(ProjectViewModelPlayback, FailingStartSaysWhyAndStaysStopped) {
  const struct {
    const char* name;
    std::function<void(ProjectViewModel&)> start;
  } cases[] = {{"play", [](ProjectViewModel& vm) { vm.play(); }},
               {"record", [](ProjectViewModel& vm) { vm.liveInput().record(); }}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A harness of its own for each case, so the alert and failure of one way to start cannot
    // satisfy the checks of the other.
    ViewModelHarness fresh{oneBarSong(false)};
    ProjectViewModel& model = *fresh.vm;
    fresh.device->startError = "no device";
    SignalRecorder recorder(model);
    c.start(model);
    EXPECT_FALSE(model.isPlaying());
    EXPECT_FALSE(model.liveInput().recording());
    EXPECT_EQ(model.playhead(), -1);
    EXPECT_EQ(model.playheadTimer(), nullptr);
    EXPECT_EQ(fresh.clock->repeatingCount(), 0u);
    EXPECT_EQ(model.alertMessage(), "Could not start the audio engine: no device");
    EXPECT_EQ(model.transport().audioFailure(), "no device");
    EXPECT_TRUE(recorder.fired("audioFailure"));

    model.setAlertMessage(std::nullopt);
    fresh.device->startError = std::nullopt;
    model.play();
    EXPECT_TRUE(model.isPlaying());
    EXPECT_EQ(model.transport().audioFailure(), std::nullopt);
  }
}

TEST_F(ProjectViewModelPlayback, OutputThatWentAwayAndWillNotRestartEndsPlayback) {
  vm.play();
  renderAndTick();
  // Losing the output is not enough to end playback here; the second play has to restart the
  // device, and that start is the one that fails.
  h.device->lose();
  h.device->startError = "device gone";
  vm.play();
  EXPECT_FALSE(vm.isPlaying());
  EXPECT_EQ(vm.playhead(), -1);
  EXPECT_EQ(h.clock->repeatingCount(), 0u);
  EXPECT_EQ(vm.alertMessage(), "Could not start the audio engine: device gone");
}

TEST_F(ProjectViewModelPlayback, PlayWhilePlayingRestartsWithOneTimer) {
  vm.play();
  for (int i = 0; i < 20; ++i) renderAndTick();
  // Without a playhead past 0 the later check for 0 could not tell a restart from a song that had
  // hardly moved.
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
  // Connected after the first stop, so whatever it records comes from the second one.
  SignalRecorder recorder(vm);
  vm.stop();
  EXPECT_TRUE(recorder.firedNames().empty());
}

TEST_F(ProjectViewModelPlayback, NonLoopingSongStopsWithinOneTickOfItsEnd) {
  vm.play();
  int blocks = 0;
  // The clock stands still in this loop, so the timer cannot react to the end of the song. The
  // bound of 2000 blocks turns a song that never finishes into a failed assertion instead of a
  // hang.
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
    // A wrap is a playhead below 15 after 15 was reached, for example 0 following 15. A stop, with
    // its -1, would pass this test too, which is why isPlaying is checked after the loop.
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
  // The fixture's song does not loop, so this turns looping on. The 400 steps that follow are
  // several bars long and would otherwise run into the end of the song.
  vm.toggleLoop();
  for (int i = 0; i < 400; ++i) renderAndTick();
  EXPECT_TRUE(vm.isPlaying());
  EXPECT_EQ(h.device->starts, 1);
  EXPECT_GE(vm.playhead(), 0);
}

// A gesture's moves come faster than frames: playback takes the edited song
// once, at the next playhead frame, however many edits came before it.
TEST_F(ProjectViewModelPlayback, EditsWhilePlayingReachPlaybackAtTheNextFrame) {
  // Takes the loudest left sample of the block rendered last; earlier blocks do not count.
  const auto peak = [&] {
    float p = 0;
    for (const float s : h.device->left()) p = std::max(p, std::abs(s));
    return p;
  };
  vm.play();
  renderAndTick();
  for (const int64_t volume : {9, 4, 0}) vm.setVolume(volume, 0);
  h.device->render(blockFrames);
  EXPECT_GT(peak(), 0.05f) << "the song as it was until the frame";
  h.clock->advance(ProjectViewModel::playheadInterval);
  // Only the last of the three blocks is measured, and by then the final volume, 0, must be in
  // effect.
  for (int i = 0; i < 3; ++i) h.device->render(blockFrames);
  EXPECT_LT(peak(), 1e-3f) << "silenced from the next frame on";
}

}  // namespace
}  // namespace varkoon

namespace varkoon {
namespace {

// Three one-bar slots; only slot 2 sounds, on channel 0.
Project threeSlotSong() {
  // Slots begin at ticks 0, 16 and 32. The note that oneBarSong put in the first pattern stays
  // unheard, because slots 0 and 1 have their channel 0 cell emptied.
  Project p = oneBarSong(true);
  p.order = {Slot{}, Slot{}, Slot{}};
  p.order[2].cells[0] = p.addPattern(0);
  p.order[0].cells[0] = std::nullopt;
  p.order[1].cells[0] = std::nullopt;
  p.notesToEdit(2, 0) = {Note{.pitch = 69, .start = 0, .length = 4}};
  return p;
}

// If the playhead is never shown, lowest keeps the largest value and highest stays -1, so
// comparisons with a real tick fail.
struct Played {
  int64_t lowest = std::numeric_limits<int64_t>::max();
  int64_t highest = -1;
  bool firstBlockSounds = false;
  std::vector<size_t> selectedSlots;  // each new one, as the playhead moved
};

// Renders and fires the timer `blocks` times.
Played playFor(ViewModelHarness& h, int blocks) {
  Played played;
  for (int i = 0; i < blocks; ++i) {
    h.device->render(blockFrames);
    // Looks at the block before the timer fires, so it judges the sound at the starting position
    // itself.
    if (i == 0)
      played.firstBlockSounds = std::any_of(h.device->left().begin(), h.device->left().end(),
                                            [](float s) { return std::abs(s) > 0.01f; });
    h.clock->advance(ProjectViewModel::playheadInterval);
    if (h.vm->playhead() < 0) continue;
    played.lowest = std::min(played.lowest, h.vm->playhead());
    played.highest = std::max(played.highest, h.vm->playhead());
    // Collapses repeats: slots 0, 0, 1, 1, 2, 0 are kept as 0, 1, 2, 0. The slot is the editor's
    // selection, not one worked out from the playhead.
    if (played.selectedSlots.empty() || played.selectedSlots.back() != h.vm->songEditor().slot())
      played.selectedSlots.push_back(h.vm->songEditor().slot());
  }
  return played;
}

TEST(ProjectViewModelSongPlayback, PlayFromTheSelectedSlotStartsThereAndPlayStartsAtTheSongStart) {
  ViewModelHarness h(threeSlotSong());
  auto& vm = *h.vm;
  vm.selectCell({2, 0});
  vm.playFromSelectedSlot();
  const Played fromSlot = playFor(h, 8);
  EXPECT_EQ(fromSlot.lowest, 32);
  EXPECT_TRUE(fromSlot.firstBlockSounds) << "the slot's note at its first tick";

  vm.play();
  const Played fromStart = playFor(h, 8);
  EXPECT_EQ(fromStart.lowest, 0);
  EXPECT_FALSE(fromStart.firstBlockSounds);

  vm.playFrom(16 + 4);  // a bar of the ruler: tick 4 of slot 1
  // One block is enough, as the first position published is the starting tick, 16 + 4 = 20.
  EXPECT_EQ(playFor(h, 1).lowest, 20);
}

TEST(ProjectViewModelSongPlayback, LoopSelectedSlotKeepsThePlayheadInsideItAndFollowsANewSlot) {
  ViewModelHarness h(threeSlotSong());
  auto& vm = *h.vm;
  vm.selectCell({1, 0});
  vm.setLoopSelectedSlot(true);
  EXPECT_TRUE(vm.loopSelectedSlot());
  vm.play();  // starts at the looped slot, not at the song's start
  const Played looped = playFor(h, 400);  // about five passes of the slot
  EXPECT_EQ(looped.lowest, 16);
  EXPECT_EQ(looped.highest, 31);
  EXPECT_EQ(looped.selectedSlots, std::vector<size_t>{1});

  vm.selectCell({2, 0});  // the loop moves with the selection, while playing
  // The results of these 80 steps are dropped to let the playhead leave slot 1; otherwise its
  // ticks 16 to 31 would lower the minimum measured next.
  for (int i = 0; i < 80; ++i) playFor(h, 1);
  const Played moved = playFor(h, 200);
  EXPECT_EQ(moved.lowest, 32);
  EXPECT_EQ(moved.highest, 47);

  vm.setLoopSelectedSlot(false);  // the whole song again, wrapping to its start
  EXPECT_EQ(playFor(h, 400).lowest, 0);
}

TEST(ProjectViewModelSongPlayback, FollowingThePlayheadShowsTheSlotBeingPlayed) {
  ViewModelHarness h(threeSlotSong());
  auto& vm = *h.vm;
  vm.play();
  // With a slot lasting about 80 blocks, 250 blocks cover three slots and reach slot 0 again.
  EXPECT_EQ(playFor(h, 250).selectedSlots, (std::vector<size_t>{0, 1, 2, 0}));  // past the wrap

  vm.setFollowPlayhead(false);
  // Slot 1 must stay selected although 300 blocks carry the playhead through the other slots.
  vm.selectCell({1, 0});
  EXPECT_EQ(playFor(h, 300).selectedSlots, std::vector<size_t>{1});
}

}  // namespace
}  // namespace varkoon
