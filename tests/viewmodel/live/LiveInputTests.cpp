/*
 * Drives live playing through a view model with fake ports, from a key or MIDI note to the notes
 * in the song, the lit keys, the step cursor and the undo stack. Nothing happens by itself: a test
 * renders audio blocks and advances a manual clock. The usual order is event, block, then poll, so
 * that the audio side has taken an event before the main thread looks for it. Step entry writes
 * notes as they are played, while a take is written only when it stops. The MIDI tests also check
 * that an idle device is paused and woken.
 */
#include "viewmodel/live/LiveInput.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "audio/ToneAnalysis.hpp"
#include "viewmodel/ProjectViewModel.hpp"
#include "viewmodel/support/LivePlayer.hpp"
#include "viewmodel/support/MemorySettings.hpp"
#include "viewmodel/support/ViewModelHarness.hpp"

namespace varkoon {
namespace {

using testkit::MemorySettings;
using testkit::ViewModelHarness;

using Player = testkit::LivePlayer;
constexpr int block = Player::block;
constexpr uint32_t keyZ = Player::keyZ, keyX = Player::keyX, keyE = Player::keyE, keyC = Player::keyC;
constexpr double framesPerTick = Player::framesPerTick;

class LiveInputTest : public ::testing::Test, protected Player {
 protected:
  const std::vector<Note>& notes() const { return vm.editedNotes(); }
};

TEST_F(LiveInputTest, StepEntryPlacesEachPlayedNoteAtTheCursorAsOneUndoStep) {
  vm.liveInput().setStepEntry(true);
  tap(keyZ);
  ASSERT_EQ(notes().size(), 1u);
  EXPECT_EQ(notes()[0].pitch, 48);
  EXPECT_EQ(notes()[0].start, 0);
  EXPECT_EQ(notes()[0].length, 1);
  EXPECT_EQ(vm.liveInput().stepCursor(), 1);
  EXPECT_EQ(vm.undoStack().size(), 1u);
  EXPECT_TRUE(vm.hasUnsavedChanges());

  // X then E held together: only E is placed, in one step.
  vm.liveInput().pianoKeyDown(keyX, false);
  pass();
  vm.liveInput().pianoKeyDown(keyE, false);
  pass();
  vm.liveInput().pianoKeyUp(keyX);
  vm.liveInput().pianoKeyUp(keyE);
  pass();
  ASSERT_EQ(notes().size(), 2u);
  // E takes the one place at tick 1 because X was still down when it came, and the two presses add
  // a single undo step.
  EXPECT_EQ(notes()[1].pitch, 64);
  EXPECT_EQ(notes()[1].start, 1);
  EXPECT_EQ(vm.undoStack().size(), 2u);

  vm.liveInput().stepForward();
  // The E moved the cursor to 2 and the step forward to 3, so tick 2 stays empty.
  tap(keyZ);
  EXPECT_EQ(notes().back().start, 3);
  vm.liveInput().stepBack();
  EXPECT_EQ(vm.liveInput().stepCursor(), 3);
  EXPECT_EQ(notes().size(), 2u) << "the note at 3 is gone";
  // Going back from 3 finds nothing at 2, then reaches 1 and removes the E there. That leaves one
  // note, and the undo further down brings the E back.
  vm.liveInput().stepBack();
  vm.liveInput().stepBack();
  EXPECT_EQ(vm.liveInput().stepCursor(), 1);
  EXPECT_EQ(notes().size(), 1u);
  vm.undo();
  EXPECT_EQ(notes().size(), 2u);
}

// A song of `slots` slots, each naming the first pattern, with step entry on.
struct Stepping {
  // The harness is declared before the reference, and members are initialised in that order, so it
  // exists when vm is bound to it.
  explicit Stepping(size_t slots) : h(songOf(slots)), vm(*h.vm) { vm.liveInput().setStepEntry(true); }
  // Since the slots share their patterns, a note placed through one slot is also seen through the
  // others.
  static Project songOf(size_t slots) {
    Project song;
    song.order.assign(slots, Slot{.cells = {0, 0, 0, 0}});
    return song;
  }
  // Both the press and the release are followed by a rendered block and a poll, so each has been
  // handled before the next event.
  void tap(uint32_t code) {
    vm.liveInput().pianoKeyDown(code, false);
    h.device->render(block);
    h.clock->advance(LiveInput::pollInterval);
    vm.liveInput().pianoKeyUp(code);
    h.device->render(block);
    h.clock->advance(LiveInput::pollInterval);
  }
  void move(StepMove m) { vm.liveInput().moveStep(m); }
  // The length is that of one slot, not of the whole order, as the cases with two slots use the
  // same last step. It equals the last tick because a step is one tick long by default.
  int64_t last() const { return vm.project().totalTicks() - 1; }

  ViewModelHarness h;
  ProjectViewModel& vm;
};

TEST(LiveInputStep, TheCursorBelongsToTheEditedCellAndMovesOnPastThePatternsEnd) {
  struct Case {
    const char* name;
    size_t slots;
    std::function<void(Stepping&)> actions;
    size_t slot;
    int64_t cursor;  // -1: the last step
    size_t notesInSlot0;
  };
  const Case cases[] = {
      {"turning on starts at the first step", 1, [](Stepping& s) {
         // The cursor is moved away first; otherwise a cursor that was never reset would also be
         // found at 0.
         s.move(StepMove::end);
         s.vm.liveInput().setStepEntry(false);
         s.vm.liveInput().setStepEntry(true);
       }, 0, 0, 0},
      {"another channel starts at its first step", 1, [](Stepping& s) {
         s.move(StepMove::end);
         s.vm.setSelectedChannelIndex(1);
       }, 0, 0, 0},
      {"another slot starts at its first step", 2, [](Stepping& s) {
         s.move(StepMove::end);
         s.vm.selectCell({1, 0});
       }, 1, 0, 0},
      {"Left and Right move without removing", 1, [](Stepping& s) {
         // The tap leaves the cursor at 1 and Right makes it 2. Three times Left gives 1, 0 and 0
         // again, as there is nothing before the song's start, and the note at 0 survives.
         s.tap(keyZ);
         s.move(StepMove::right);
         s.move(StepMove::left);
         s.move(StepMove::left);
         s.move(StepMove::left);
       }, 0, 0, 1},
      {"End goes to the last step, Home to the first", 1, [](Stepping& s) {
         s.move(StepMove::end);
         EXPECT_EQ(s.vm.liveInput().stepCursor(), s.last());
         s.move(StepMove::home);
       }, 0, 0, 0},
      {"a note on the last step moves on to the next slot", 2, [](Stepping& s) {
         s.move(StepMove::end);
         s.tap(keyZ);
         // The placed note must not stay selected once the cursor has gone on to the next slot.
         EXPECT_TRUE(s.vm.selection().empty());
       }, 1, 0, 1},
      {"a one-slot song starts its pattern again", 1, [](Stepping& s) {
         s.move(StepMove::end);
         s.tap(keyZ);
       }, 0, 0, 1},
      {"Right past the last slot goes to the first", 2, [](Stepping& s) {
         s.vm.selectCell({1, 0});
         s.move(StepMove::end);
         s.move(StepMove::right);
       }, 0, 0, 0},
      {"Left at a pattern's start goes to the previous slot's last step", 2, [](Stepping& s) {
         s.vm.selectCell({1, 0});
         s.move(StepMove::left);
       }, 0, -1, 0},
      {"Left at the song's start stays", 2, [](Stepping& s) { s.move(StepMove::left); }, 0, 0, 0},
      {"Backspace goes back over the slot's edge and removes the note there", 2, [](Stepping& s) {
         // The tap has already moved the cursor to the second slot, so going back must change the
         // slot before it can remove the note on the last step.
         s.move(StepMove::end);
         s.tap(keyZ);
         s.vm.liveInput().stepBack();
       }, 0, -1, 0},
      {"a click places the cursor on the grid step it falls in", 1, [](Stepping& s) {
         s.vm.setGrid(GridDivision::quarter);
         // A quarter is 4 ticks, so tick 7 falls in the step from 4 to 8 and is rounded down, not
         // to the nearest step.
         s.vm.liveInput().placeStepCursor(7);
       }, 0, 4, 0},
      {"a click past the end stays on the last step", 1, [](Stepping& s) {
         s.vm.liveInput().placeStepCursor(1000);
       }, 0, -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Stepping s(c.slots);
    c.actions(s);
    EXPECT_EQ(s.vm.songEditor().slot(), c.slot);
    // Moving over a slot's edge must take the selected cell along, or the next note would go into
    // a cell that is not shown.
    EXPECT_EQ(s.vm.liveInput().steps().cell(), s.vm.selectedCell());
    EXPECT_EQ(s.vm.liveInput().stepCursor(), c.cursor < 0 ? s.last() : c.cursor);
    // Counted in the first slot whichever cell is selected at the end, which shows where a note
    // placed before a slot change went.
    EXPECT_EQ(s.vm.project().cellPattern(0, 0)->notes.size(), c.notesInSlot0);
  }
}

TEST(LiveInputStep, TheStepLengthFollowsTheGridUntilChosenAndEachChangeIsAnnounced) {
  Stepping s(1);
  int cursorMoves = 0, lengthChanges = 0;
  auto& steps = s.vm.liveInput().steps();
  const auto cursorWatch = steps.changed().cursor.connect([&] { ++cursorMoves; });
  const auto lengthWatch = steps.changed().length.connect([&] { ++lengthChanges; });
  s.vm.setGrid(GridDivision::eighth);
  s.tap(keyZ);
  EXPECT_EQ(s.vm.editedNotes().back().length, 2) << "a grid step by default";
  steps.setLength(StepLength::bar);
  steps.setLength(StepLength::bar);
  s.tap(keyX);
  // The first note was 2 ticks long, so the second starts at 2. With 16 ticks for a bar the cursor
  // then stands at 2 + 16 = 18.
  EXPECT_EQ(s.vm.editedNotes().back().start, 2);
  EXPECT_EQ(s.vm.editedNotes().back().length, 16);
  EXPECT_EQ(s.vm.liveInput().stepCursor(), 18);
  // One announcement in total, although the grid changed and the bar was set twice: setting the
  // same length again is no change.
  EXPECT_EQ(lengthChanges, 1);
  // One for each of the two taps; changing the length leaves the cursor where it is.
  EXPECT_EQ(cursorMoves, 2);
}

TEST_F(LiveInputTest, WithoutStepEntryOrATakePlayingPlacesNothing) {
  tap(keyZ);
  tap(keyX);
  EXPECT_TRUE(notes().empty());
  EXPECT_TRUE(vm.undoStack().empty());
  // The number of passes is limited so that a device that never pauses fails the test instead of
  // hanging it.
  for (int i = 0; i < 200 && h.device->isRunning(); ++i) pass(4);
  EXPECT_EQ(h.clock->repeatingCount(), 0u) << "no poll runs, and the idle watch has paused the device";
}

TEST_F(LiveInputTest, TheComputerKeyboardsKeysLightUpAsTheyArePlayed) {
  const SoundingKeys& sounding = vm.liveInput().sounding();
  vm.liveInput().pianoKeyDown(keyZ, false);
  EXPECT_TRUE(sounding.isSounding(48)) << "at once, before any block";
  vm.liveInput().pianoKeyDown(keyE, false);
  vm.liveInput().pianoKeyUp(keyZ);
  // Holds only the keys of the latest change, here the released Z, and not those still sounding.
  EXPECT_EQ(sounding.lastChanged(), std::vector<int64_t>{48});
  EXPECT_TRUE(sounding.isSounding(64));
  vm.liveInput().releasePianoKeys();
  EXPECT_TRUE(sounding.empty());
  vm.setSelectedChannelIndex(3);
  vm.liveInput().pianoKeyDown(keyC, false);
  EXPECT_TRUE(sounding.isSounding(2)) << "the hat's row";
}

TEST_F(LiveInputTest, DrumsGoOnlyIntoTheNoiseChannel) {
  vm.setSelectedChannelIndex(3);
  vm.liveInput().setStepEntry(true);
  tap(keyC);
  ASSERT_EQ(notes().size(), 1u);
  EXPECT_EQ(notes()[0].pitch, 2);  // the hat
}

TEST_F(LiveInputTest, NoNoteStaysOnWhenTheKeysAreLetGoAllAtOnce) {
  vm.liveInput().pianoKeyDown(keyZ, false);
  vm.liveInput().pianoKeyDown(keyX, false);
  const auto held = pass(4);
  EXPECT_NE(testkit::endOfSound(held), 0u);
  vm.liveInput().releasePianoKeys();  // the window lost the keyboard
  // The release needs time to fade out, so silence is expected only in the blocks after these.
  pass(40);
  EXPECT_EQ(testkit::endOfSound(pass(2)), 0u);
  EXPECT_FALSE(vm.liveInput().pianoKeyUp(keyZ)) << "already released";
  // Quiet for a while, the device pauses again.
  for (int i = 0; i < 200 && h.device->isRunning(); ++i) pass(4);
  EXPECT_FALSE(h.device->isRunning());
}

TEST_F(LiveInputTest, ATakeCountsInThenRecordsQuantizedNotesAsOneUndoStep) {
  vm.addNote(72, 20);  // already in the song: kept
  // The note added above is an undo step of its own, so the take is counted from here.
  const size_t stepsBefore = vm.undoStack().size();
  vm.liveInput().record();
  EXPECT_TRUE(vm.liveInput().recording());
  EXPECT_TRUE(vm.isPlaying());
  pass();
  EXPECT_LT(vm.audio().songFrame(), 0) << "the count-in";
  // Pressed at tick 3.9, Z is rounded to 4. X comes at 8.2, which is rounded to 8 and ends Z
  // there, for a length of 4; its own release at 9.0 gives it a length of 1.
  playUntil(3.9);
  vm.liveInput().pianoKeyDown(keyZ, false);
  playUntil(8.2);
  vm.liveInput().pianoKeyDown(keyX, false);  // cuts Z
  playUntil(9.0);
  vm.liveInput().pianoKeyUp(keyX);
  // Z was already cut by X, so letting go of its key now must not lengthen it.
  vm.liveInput().pianoKeyUp(keyZ);
  playUntil(12);
  EXPECT_EQ(notes().size(), 1u) << "the take goes in at the stop";
  vm.stop();
  EXPECT_FALSE(vm.liveInput().recording());
  EXPECT_FALSE(vm.isPlaying());
  ASSERT_EQ(notes().size(), 3u);
  EXPECT_EQ(notes()[1].pitch, 48);
  EXPECT_EQ(notes()[1].start, 4);
  EXPECT_EQ(notes()[1].length, 4);
  EXPECT_EQ(notes()[2].pitch, 50);
  EXPECT_EQ(notes()[2].start, 8);
  EXPECT_EQ(notes()[2].length, 1);
  EXPECT_EQ(vm.undoStack().size(), stepsBefore + 1);
  // Both recorded notes go at once, and the one that was there before the take stays.
  vm.undo();
  EXPECT_EQ(notes().size(), 1u);
}

TEST(LiveInputTake, ASongThatDoesNotLoopEndsTheTakeWithIt) {
  Project song;
  song.bars = 1;
  song.loop = false;
  ViewModelHarness h(song);
  ProjectViewModel& vm = *h.vm;
  vm.liveInput().record();
  // At least one block is rendered before the position is read; then the count-in runs until fewer
  // than about 2000 frames are left before the first beat.
  do h.device->render(block);
  while (vm.audio().songFrame() < -2000);
  vm.liveInput().pianoKeyDown(keyZ, false);  // a little early for the first beat
  // The key is never released: the take has to end by itself, and the limit stops the loop if it
  // does not.
  for (int i = 0; i < 600 && vm.liveInput().recording(); ++i) {
    h.device->render(block);
    h.clock->advance(LiveInput::pollInterval);
  }
  EXPECT_FALSE(vm.liveInput().recording());
  EXPECT_FALSE(vm.isPlaying());
  ASSERT_EQ(vm.editedNotes().size(), 1u) << "held to the end";
  // The early press is moved to the first tick instead of being lost with the count-in, and the
  // end of the single bar closes the note after 16 ticks.
  EXPECT_EQ(vm.editedNotes()[0].start, 0);
  EXPECT_EQ(vm.editedNotes()[0].length, 16);
}

// A song of two slots that wraps to the second: the take keeps recording
// over every pass, and what is played over either slot lands in the edited
// cell's pattern at its place in the pattern; the other pattern is left alone.
TEST(LiveInputTake, ATakeOverASongOfSlotsLoopsAndFillsTheEditedCell) {
  Project song;
  song.bars = 1;
  const int64_t other = song.addPattern(0);
  song.notesToEdit(0, 0);  // the edited cell has a pattern of its own
  song.order = {Slot{}, Slot{.cells = {other, 0, 0, 0}}};
  // After the first pass only the second slot repeats, so the edited cell in the first slot is
  // played just once.
  song.loopStart = 1;
  ViewModelHarness h(song);
  ProjectViewModel& vm = *h.vm;
  const auto playUntil = [&](double tick) {
    // The song position keeps counting up across the loop, so ticks beyond the song's 32 can be
    // waited for.
    while (static_cast<double>(vm.audio().songFrame()) < tick * framesPerTick) {
      h.device->render(block);
      h.clock->advance(LiveInput::pollInterval);
    }
  };
  vm.liveInput().record();
  playUntil(19.9);  // the second slot's tick 4
  vm.liveInput().pianoKeyDown(keyZ, false);
  playUntil(22);
  vm.liveInput().pianoKeyUp(keyZ);
  // Two slots of 16 ticks end at 32, and 41.9 - 32 = 9.9, which is rounded to tick 10 of the
  // repeated slot. In the same way 19.9 - 16 = 3.9 became tick 4.
  playUntil(41.9);  // past the song's end, wrapped to the second slot: its tick 10
  vm.liveInput().pianoKeyDown(keyX, false);
  playUntil(44);
  vm.liveInput().pianoKeyUp(keyX);
  EXPECT_TRUE(vm.liveInput().recording()) << "the song loops while the take records";
  vm.stop();
  ASSERT_EQ(vm.editedNotes().size(), 2u);
  EXPECT_EQ(vm.editedNotes()[0].pitch, 48);
  EXPECT_EQ(vm.editedNotes()[0].start, 4);
  EXPECT_EQ(vm.editedNotes()[1].pitch, 50);
  EXPECT_EQ(vm.editedNotes()[1].start, 10);
  // Both notes were played while this pattern was sounding, yet it must stay empty.
  EXPECT_TRUE(vm.project().channels[0].pattern(static_cast<size_t>(other)).notes.empty());
}

TEST(LiveInputStep, StepEntryPlacesNotesInTheEditedCellsPatternOnly) {
  Project song;
  const int64_t other = song.addPattern(0);
  song.order = {Slot{}, Slot{.cells = {other, 0, 0, 0}}};
  ViewModelHarness h(song);
  ProjectViewModel& vm = *h.vm;
  vm.liveInput().setStepEntry(true);
  vm.liveInput().pianoKeyDown(keyZ, false);
  h.device->render(block);
  h.clock->advance(LiveInput::pollInterval);
  vm.liveInput().pianoKeyUp(keyZ);
  ASSERT_EQ(vm.editedNotes().size(), 1u);
  EXPECT_EQ(vm.project().cellPattern(0, 0)->notes.size(), 1u);
  EXPECT_TRUE(vm.project().channels[0].pattern(static_cast<size_t>(other)).notes.empty());
  // The reported change has to name the channel and tick of the new note, as a view that redraws
  // only this range would miss it otherwise.
  EXPECT_EQ(vm.noteChange().channel, 0);
  EXPECT_EQ(vm.noteChange().firstTick, 0);
}

TEST_F(LiveInputTest, AnEmptyTakeChangesNothing) {
  vm.liveInput().record();
  playUntil(2);
  vm.stop();
  // A take without notes must not leave an undo step that undoes nothing.
  EXPECT_TRUE(vm.undoStack().empty());
  EXPECT_FALSE(vm.hasUnsavedChanges());
}

// A MIDI system with the sources a test gives it.
class FakeMidiInput final : public MidiInput {
 public:
  // Kept outside the fake, because the fake itself is moved into the view model. The test can
  // still change the sources and send notes, and the state can serve two harnesses in turn, but it
  // has to outlive them.
  struct State {
    bool opens = true;
    std::vector<std::string> sources{};
    std::map<std::string, bool> connected{};
    Sink sink{};
  };
  explicit FakeMidiInput(State& state) : state_(state) {}

  bool open(Sink sink) override {
    // The sink is stored so that a test can call it in place of the MIDI thread; the call then
    // runs on the test's own thread.
    state_.sink = std::move(sink);
    return state_.opens;
  }
  bool isOpen() const override { return state_.opens; }
  std::vector<std::string> sources() override { return state_.sources; }
  bool connect(const std::string& name, bool on) override {
    state_.connected[name] = on;
    return true;
  }
  // Only the name decides here: a source with "Through" in it counts as software and is not
  // connected by default.
  bool isHardware(const std::string& name) const override { return name.find("Through") == std::string::npos; }

 private:
  State& state_;
};

struct MidiHarness {
  explicit MidiHarness(FakeMidiInput::State& state, Settings& settings) {
    auto loop = std::make_unique<testkit::ManualMainLoop>();
    auto device = std::make_unique<testkit::FakeAudioDevice>();
    // The plain pointers are taken before ownership moves into the view model; afterwards the
    // local unique_ptrs are empty.
    clock = loop.get();
    this->device = device.get();
    vm = std::make_unique<ProjectViewModel>(
        Project(), std::nullopt,
        ProjectViewModel::Ports{.audioDevice = std::move(device),
                                .mainLoop = std::move(loop),
                                .dialogs = std::make_unique<testkit::ScriptedDialogs>(),
                                .settings = &settings,
                                .midiInput = std::make_unique<FakeMidiInput>(state)});
    vm->startAudio();
    vm->midi().start();
  }
  // Both point to objects handed over to vm and are valid only as long as it lives.
  testkit::ManualMainLoop* clock;
  testkit::FakeAudioDevice* device;
  std::unique_ptr<ProjectViewModel> vm;
};

TEST(MidiConnections, HardwareIsConnectedByDefaultTheChoiceIsKeptAndNewSourcesAreOffered) {
  FakeMidiInput::State state{.sources = {"Keys", "Midi Through"}};
  MemorySettings settings;
  {
    MidiHarness m(state, settings);
    ASSERT_TRUE(m.vm->midi().available());
    EXPECT_EQ(m.vm->midi().sources(),
              (std::vector<MidiConnections::Source>{{"Keys", true}, {"Midi Through", false}}));
    // Both defaults are turned round, so that the second harness can tell a stored choice from a
    // default.
    m.vm->midi().setConnected("Keys", false);
    m.vm->midi().setConnected("Midi Through", true);
    EXPECT_FALSE(state.connected["Keys"]);
    state.sources.push_back("Pads");  // plugged in
    // New sources are found by a repeated scan and not by a notification, so the clock has to
    // reach the next one.
    m.clock->advance(MidiConnections::rescanInterval);
    EXPECT_EQ(m.vm->midi().sources().back(), (MidiConnections::Source{"Pads", true}));
  }
  // Forgets the calls made for the first view model, which is gone by now, so the map shows only
  // what the second one connects.
  state.connected.clear();
  MidiHarness again(state, settings);
  EXPECT_EQ(again.vm->midi().sources(), (std::vector<MidiConnections::Source>{
                                         {"Keys", false}, {"Midi Through", true}, {"Pads", true}}));
  // A source switched off earlier gets no connect call at all, not even one with false.
  EXPECT_FALSE(state.connected.contains("Keys"));

  // A note from the MIDI thread sounds on the selected channel in the next
  // block; in step entry a drum is not placed in a tone channel.
  state.sink(LiveNote::on(0, 69, 127, 0));
  again.device->render(2048);
  // MIDI note 69 is the A at 440 Hz; the pitch is measured from zero crossings, with 2 % allowed
  // for the short stretch of sound.
  EXPECT_NEAR(testkit::zeroCrossingRate(again.device->left(), 0, 2048, 44100), 440, 440 * 0.02);
  again.vm->liveInput().setStepEntry(true);
  state.sink(LiveNote::on(LiveNote::drumChannel, 36, 100, 0));
  again.device->render(block);
  again.clock->advance(LiveInput::pollInterval);
  EXPECT_TRUE(again.vm->editedNotes().empty());
  // Sent on MIDI channel 3 but placed in the selected channel: for tones the source's channel
  // number does not choose the song's channel.
  state.sink(LiveNote::on(3, 67, 100, 0));
  again.device->render(block);
  again.clock->advance(LiveInput::pollInterval);
  ASSERT_EQ(again.vm->editedNotes().size(), 1u);
  EXPECT_EQ(again.vm->editedNotes()[0].pitch, 67);
}

// A MIDI note lights its key once the render thread has taken it, and the
// main thread looks for it only from its arrival until its key is let go.
TEST(MidiConnections, TheKeysSoundingFromASourceLightUpOnTheShownChannelOnly) {
  FakeMidiInput::State state{.sources = {"Keys"}};
  MemorySettings settings;
  MidiHarness m(state, settings);
  const SoundingKeys& sounding = m.vm->liveInput().sounding();
  // Taken before any note arrives, so the check at the end compares against the timers that run
  // anyway.
  const size_t idleTimers = m.clock->repeatingCount();
  const auto pass = [&] {
    m.clock->advance(0);  // the bell, which starts a device that idled
    m.device->render(block);
    m.clock->advance(LiveInput::pollInterval);
  };
  state.sink(LiveNote::on(0, 69, 127, 0));
  state.sink(LiveNote::on(LiveNote::drumChannel, 36, 100, 0));  // the noise channel's, not shown
  pass();
  EXPECT_TRUE(sounding.isSounding(69));
  EXPECT_FALSE(sounding.isSounding(0)) << "the kick";
  state.sink(LiveNote::off(0, 69, 0));
  pass();
  EXPECT_TRUE(sounding.empty());
  // The poll goes on for a limited number of rounds after the last key; one round more than that
  // lets it run out.
  for (int i = 0; i <= LiveInput::listenPolls; ++i) pass();
  m.device->render(2 * 44100);  // the release, then silence: the device idles again
  m.clock->advance(60);
  EXPECT_EQ(m.clock->repeatingCount(), idleTimers) << "no poll once nothing sounds";
  // All notes off from the source, as when it is disconnected.
  state.sink(LiveNote::on(2, 60, 100, 0));
  state.sink(LiveNote::on(2, 64, 100, 0));
  pass();
  EXPECT_TRUE(sounding.isSounding(60) && sounding.isSounding(64));
  state.sink(LiveNote::allOff(0));
  pass();
  // A single message ends both notes, since a source that disappears sends no release for each
  // key.
  EXPECT_TRUE(sounding.empty());
  // On the noise channel a drum lights its row.
  m.vm->setSelectedChannelIndex(3);
  state.sink(LiveNote::on(LiveNote::drumChannel, 36, 100, 0));
  pass();
  EXPECT_TRUE(sounding.isSounding(0));
  m.vm->setSelectedChannelIndex(0);
  // The drum is still held; only the keys shown change with the selected channel.
  EXPECT_TRUE(sounding.empty()) << "another channel shows other keys";
}

// A connected source does not keep the device awake: the idle editor lets
// it go, and a note from the MIDI thread waits in its queue until the main
// thread has started the device again, then sounds from its first block.
TEST(MidiConnections, AConnectedSourcesNoteStartsTheDeviceThatIdledAndItIdlesAgain) {
  FakeMidiInput::State state{.sources = {"Keys"}};
  MemorySettings settings;
  MidiHarness m(state, settings);
  ASSERT_TRUE(state.connected["Keys"]);
  // A minute without sound lets the idle watch close the device although the source is still
  // connected.
  m.clock->advance(60);
  ASSERT_FALSE(m.device->isRunning());
  EXPECT_EQ(m.device->closes, 1);

  state.sink(LiveNote::on(0, 69, 127, 0));
  EXPECT_EQ(m.device->opens, 1) << "nothing done on the MIDI thread";
  // Advancing by 0 runs only what is already due, so the device is started by the main thread
  // without waiting for a timer.
  m.clock->advance(0);
  EXPECT_TRUE(m.device->isRunning());
  EXPECT_EQ(m.device->opens, 2);
  m.device->render(2048);
  EXPECT_NEAR(testkit::zeroCrossingRate(m.device->left(), 0, 2048, 44100), 440, 440 * 0.02);

  state.sink(LiveNote::off(0, 69, 0));
  m.clock->advance(0);
  m.device->render(2 * 44100);  // the release, then a second of silence
  m.clock->advance(60);
  EXPECT_FALSE(m.device->isRunning());
  EXPECT_EQ(m.device->closes, 2);
}

TEST(MidiConnections, WithoutAMidiSystemTheEditorCarriesOnAndSaysSo) {
  FakeMidiInput::State state{.opens = false, .sources = {"Keys"}};
  MemorySettings settings;
  MidiHarness m(state, settings);
  EXPECT_FALSE(m.vm->midi().available());
  // The fake does list a source, but a system that did not open must not offer it.
  EXPECT_TRUE(m.vm->midi().sources().empty());
  EXPECT_EQ(m.clock->repeatingCount(), 0u) << "nothing looks for sources";
  m.vm->addNote(60, 0);
  EXPECT_EQ(m.vm->editedNotes().size(), 1u);
}

TEST(LiveInputSettings, KeyboardPianoAndMetronomeAreKept) {
  FakeMidiInput::State state{.opens = false};
  MemorySettings settings;
  {
    MidiHarness m(state, settings);
    EXPECT_TRUE(m.vm->liveInput().keyboardPiano());
    EXPECT_TRUE(m.vm->liveInput().metronome());
    m.vm->liveInput().setKeyboardPiano(false);
    m.vm->liveInput().setMetronome(false);
    // The false result tells the caller that the key was not used, so it can serve as a shortcut
    // instead.
    EXPECT_FALSE(m.vm->liveInput().pianoKeyDown(keyZ, false)) << "the key is left to the editor";
  }
  // Only the settings object is shared with the first view model, so the values found here must
  // have been stored there.
  MidiHarness again(state, settings);
  EXPECT_FALSE(again.vm->liveInput().keyboardPiano());
  EXPECT_FALSE(again.vm->liveInput().metronome());
}

}  // namespace
}  // namespace varkoon
