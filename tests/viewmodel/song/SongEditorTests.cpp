/*
 * Checks the commands that rearrange a song's slots and patterns, run through the view model as a
 * user would. Two tables do most of the work: one lists commands that change the song in a single
 * undo step, the other commands that must leave song and history alone, with or without an alert.
 * Both start from small songs built fresh for each case and compare whole projects, so an
 * unexpected side effect shows too. The remaining tests follow the selected slot into the notes,
 * the loop and the step cursor that depend on it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "files/AtomicWrite.hpp"
#include "document/ProjectStore.hpp"
#include "support/TempDir.hpp"
#include "viewmodel/ProjectViewModel.hpp"
#include "viewmodel/support/ViewModelHarness.hpp"

namespace varkoon {
namespace {

using testkit::ViewModelHarness;
using Row = std::vector<std::optional<int64_t>>;  // one channel's cells, slot by slot

const Note drum{.id = Uuid::random(), .pitch = 60, .start = 0, .length = 4};

// Two slots: channel 0 plays A in both and also holds an unused B, channel 1
// plays A in slot 0 only; the loop starts at slot 1.
Project twoSlotSong() {
  // As rows of pattern indices this is {0, 0} for channel 0 and {0, nullopt} for channel 1. The
  // unused B is index 1, so a newly added pattern becomes index 2, named C. A loop start of 1 lets
  // the commands show whether it moves along with its slot.
  Project song;
  song.channels[0].notesToEdit(0) = {drum};
  song.addPattern(0);
  song.order = {Slot{}, Slot{}};
  song.order[1].cells[1] = std::nullopt;
  song.loopStart = 1;
  return song;
}

// Reads one channel across the order: an index into that channel's patterns for each slot, nullopt
// for an empty cell.
Row row(const Project& project, size_t channel) {
  Row cells;
  for (const Slot& slot : project.order) cells.push_back(slot.cells[channel]);
  return cells;
}

std::vector<std::string> names(const Project& project, size_t channel) {
  std::vector<std::string> out;
  for (const auto& p : project.channels[channel].patterns) out.push_back(p->name);
  return out;
}

// One command with the state expected after it. The slot in selected has a second use: undo must
// return to it, while redo must bring back slotAfter.
struct CommandCase {
  const char* name;
  Cell selected;
  std::function<void(ProjectViewModel&)> command;
  Row row0;  // channel 0 after the command
  Row row1;  // channel 1 after it
  int64_t loopStart;
  size_t slotAfter;
  std::vector<std::string> names0;  // channel 0's patterns after it
};

const std::vector<std::string> ab{"A", "B"};

class SongCommands : public ::testing::TestWithParam<CommandCase> {};

TEST_P(SongCommands, ChangeTheSongInOneUndoStepThatRestoresIt) {
  const CommandCase& c = GetParam();
  ViewModelHarness h(twoSlotSong());
  ProjectViewModel& vm = *h.vm;
  vm.selectCell(c.selected);
  const Project before = vm.project();
  // Counted after the cell is selected, so that the difference below belongs to the command alone.
  const size_t steps = vm.undoStack().size();

  c.command(vm);
  const Project after = vm.project();
  EXPECT_EQ(row(after, 0), c.row0);
  EXPECT_EQ(row(after, 1), c.row1);
  EXPECT_EQ(after.loopStart, c.loopStart);
  EXPECT_EQ(vm.songEditor().slot(), c.slotAfter);
  EXPECT_EQ(names(after, 0), c.names0);
  // Exactly one step, even for commands that change the order, the loop start and the patterns
  // together; otherwise the single undo below could not restore the whole song.
  EXPECT_EQ(vm.undoStack().size(), steps + 1);
  EXPECT_TRUE(vm.hasUnsavedChanges());
  EXPECT_NE(vm.autosaveTask(), nullptr);
  EXPECT_FALSE(vm.alertMessage());

  vm.undo();
  EXPECT_EQ(vm.project(), before);
  // Undoing an insert shortens the order, so a selection left on the inserted slot could point
  // past its end.
  EXPECT_LT(vm.songEditor().slot(), vm.project().order.size());
  EXPECT_EQ(vm.songEditor().slot(), c.selected.slot) << "the slot selected before the command (a moved slot: it)";
  vm.redo();
  EXPECT_EQ(vm.project(), after);
  EXPECT_EQ(vm.songEditor().slot(), c.slotAfter);
}

// The loop start follows its slot: inserting after slot 0 pushes it from 1 to 2, inserting at the
// end leaves it at 1, and moving slot 0 right swaps it to 0. Deleting the loop's own slot, the
// last in the order, brings it down to the one slot left. For placeCell the cell given is the
// source and the number the target slot: {0, 1} to slot 1 fills channel 1's empty cell with A.
// With true it adds a copy as pattern 2 instead of naming the same one.
INSTANTIATE_TEST_SUITE_P(
    SongEditor, SongCommands,
    ::testing::Values(
        CommandCase{"insertSlot", {0, 0}, [](auto& vm) { vm.songCommand(SongCommand::insertSlot); },
                    {0, std::nullopt, 0}, {0, std::nullopt, std::nullopt}, 2, 1, ab},
        CommandCase{"insertSlotAtTheEnd", {1, 0}, [](auto& vm) { vm.songCommand(SongCommand::insertSlot); },
                    {0, 0, std::nullopt}, {0, std::nullopt, std::nullopt}, 1, 2, ab},
        CommandCase{"duplicateSlot", {0, 0}, [](auto& vm) { vm.songCommand(SongCommand::duplicateSlot); },
                    {0, 0, 0}, {0, 0, std::nullopt}, 2, 1, ab},
        CommandCase{"deleteSlot", {0, 0}, [](auto& vm) { vm.songCommand(SongCommand::deleteSlot); },
                    {0}, {std::nullopt}, 0, 0, ab},
        CommandCase{"deleteTheLoopStartSlot", {1, 0}, [](auto& vm) { vm.songCommand(SongCommand::deleteSlot); },
                    {0}, {0}, 0, 0, ab},
        CommandCase{"moveSlotRight", {0, 0}, [](auto& vm) { vm.songCommand(SongCommand::moveSlotRight); },
                    {0, 0}, {std::nullopt, 0}, 0, 1, ab},
        CommandCase{"moveSlotLeft", {1, 1}, [](auto& vm) { vm.songCommand(SongCommand::moveSlotLeft); },
                    {0, 0}, {std::nullopt, 0}, 0, 0, ab},
        CommandCase{"setLoopStart", {0, 0}, [](auto& vm) { vm.songCommand(SongCommand::setLoopStart); },
                    {0, 0}, {0, std::nullopt}, 0, 0, ab},
        CommandCase{"newPattern", {1, 0}, [](auto& vm) { vm.songCommand(SongCommand::newPattern); },
                    {0, 2}, {0, std::nullopt}, 1, 1, {"A", "B", "C"}},
        CommandCase{"makeUnique", {1, 0}, [](auto& vm) { vm.songCommand(SongCommand::makeUnique); },
                    {0, 2}, {0, std::nullopt}, 1, 1, {"A", "B", "C"}},
        CommandCase{"clearCell", {0, 0}, [](auto& vm) { vm.songCommand(SongCommand::clearCell); },
                    {std::nullopt, 0}, {0, std::nullopt}, 1, 0, ab},
        CommandCase{"choosePattern", {1, 0}, [](auto& vm) { vm.choosePattern(1); },
                    {0, 1}, {0, std::nullopt}, 1, 1, ab},
        CommandCase{"placeCell", {0, 0}, [](auto& vm) { vm.placeCell({0, 1}, 1, false); },
                    {0, 0}, {0, 0}, 1, 1, ab},
        CommandCase{"placeCellCopy", {0, 0}, [](auto& vm) { vm.placeCell({0, 0}, 1, true); },
                    {0, 2}, {0, std::nullopt}, 1, 1, {"A", "B", "C"}}),
    [](const auto& info) { return std::string(info.param.name); });

// After the new pattern channel 0 has A, B and C and the order {2, 0}. Dropping B moves C from
// index 2 to 1, so the order must become {1, 0}; left as it was, slot 0 would name a pattern that
// is gone.
TEST(SongEditor, RemoveUnusedPatternsRenumbersTheOrderAndKeepsTheSound) {
  ViewModelHarness h(twoSlotSong());
  ProjectViewModel& vm = *h.vm;
  vm.selectCell({0, 0});
  vm.songCommand(SongCommand::newPattern);  // C in slot 0; A stays in slot 1, B unused
  const auto notesBefore = vm.project().songNotes(0);
  const Project before = vm.project();
  vm.songCommand(SongCommand::removeUnusedPatterns);
  EXPECT_EQ(names(vm.project(), 0), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(row(vm.project(), 0), (Row{1, 0}));
  EXPECT_EQ(vm.project().songNotes(0), notesBefore);
  const size_t steps = vm.undoStack().size();
  // A command that finds nothing to do must not leave an empty undo step behind.
  vm.songCommand(SongCommand::removeUnusedPatterns);  // nothing left to remove
  EXPECT_EQ(vm.undoStack().size(), steps);
  vm.undo();
  EXPECT_EQ(vm.project(), before);
}

// The song is a function rather than a value, so each case builds its own. The flag alerts says
// whether the user is told of the refusal or the command just does nothing.
struct RefusalCase {
  const char* name;
  std::function<Project()> song;
  Cell selected;
  std::function<void(ProjectViewModel&)> command;
  bool alerts;
};

class RefusedSongCommands : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusedSongCommands, LeaveTheSongAndTheHistoryAlone) {
  const RefusalCase& c = GetParam();
  ViewModelHarness h(c.song());
  ProjectViewModel& vm = *h.vm;
  vm.selectCell(c.selected);
  const Project before = vm.project();
  c.command(vm);
  EXPECT_EQ(vm.project(), before);
  // The harness is new and selecting a cell adds no step, so the history must be empty and not
  // merely unchanged.
  EXPECT_TRUE(vm.undoStack().empty());
  EXPECT_EQ(vm.alertMessage().has_value(), c.alerts);
}

Project fullOrder() {
  Project song;
  // Set before slotLimit is asked, because the number of slots allowed depends on the bars in
  // each: 64 at 16 bars, while 65 slots of 4 bars are still accepted below.
  song.bars = 16;
  song.order.resize(song.slotLimit());  // 64 slots of 16 bars: 1024 bars
  return song;
}

Project fullChannel() {
  Project song;
  while (song.channels[0].patterns.size() < Channel::maxPatterns) song.addPattern(0);
  return song;
}

// Commands stopped by a limit alert: the last slot left, the song's length, the patterns in a
// channel. Commands with nothing to act on stay quiet: a move past either end, an empty cell made
// unique, a pattern index that does not exist. The case with longer patterns changes the bars and
// not the order, yet has to respect the same song length.
INSTANTIATE_TEST_SUITE_P(
    SongEditor, RefusedSongCommands,
    ::testing::Values(
        RefusalCase{"deleteTheLastSlot", [] { return Project(); }, {0, 0},
                    [](auto& vm) { vm.songCommand(SongCommand::deleteSlot); }, true},
        RefusalCase{"insertBeyondTheSongLength", fullOrder, {3, 0},
                    [](auto& vm) { vm.songCommand(SongCommand::insertSlot); }, true},
        RefusalCase{"duplicateBeyondTheSongLength", fullOrder, {3, 0},
                    [](auto& vm) { vm.songCommand(SongCommand::duplicateSlot); }, true},
        RefusalCase{"newPatternBeyondTheChannelLimit", fullChannel, {0, 0},
                    [](auto& vm) { vm.songCommand(SongCommand::newPattern); }, true},
        RefusalCase{"copyBeyondTheChannelLimit", fullChannel, {0, 0},
                    [](auto& vm) { vm.placeCell({0, 0}, 0, true); }, true},
        RefusalCase{"longerPatternsBeyondTheSongLength",
                    [] {
                      Project song;
                      song.order.resize(65);  // 260 bars of 4; 16 bars each would make 1040
                      return song;
                    },
                    {0, 0}, [](auto& vm) { vm.setBars(16); }, true},
        RefusalCase{"moveTheFirstSlotLeft", twoSlotSong, {0, 0},
                    [](auto& vm) { vm.songCommand(SongCommand::moveSlotLeft); }, false},
        RefusalCase{"moveTheLastSlotRight", twoSlotSong, {1, 0},
                    [](auto& vm) { vm.songCommand(SongCommand::moveSlotRight); }, false},
        RefusalCase{"makeAnEmptyCellUnique", twoSlotSong, {1, 1},
                    [](auto& vm) { vm.songCommand(SongCommand::makeUnique); }, false},
        RefusalCase{"chooseAPatternThatIsNotThere", twoSlotSong, {0, 0}, [](auto& vm) { vm.choosePattern(7); },
                    false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SongEditor, RenameAsksWithTheNameAndRefusesAnEmptyOne) {
  ViewModelHarness h(twoSlotSong());
  ProjectViewModel& vm = *h.vm;
  vm.selectCell({1, 0});
  // Answers are used up in this order, one for each question: a name to be trimmed to "Drums", one
  // that is empty once trimmed, one a character too long, and a cancel.
  h.dialogs->textAnswers = {"  Drums ", "   ", std::string(Pattern::maxNameLength + 1, 'x'), std::nullopt};
  vm.renamePattern();
  EXPECT_EQ(h.dialogs->textQuestions, std::vector<std::string>{"A"});
  EXPECT_EQ(vm.project().channels[0].pattern(0).name, "Drums");
  EXPECT_EQ(vm.undoStack().size(), 1u);
  for (int refusedOrCancelled = 0; refusedOrCancelled < 3; ++refusedOrCancelled) {
    // Cleared before each try, so an alert from the previous one is not taken for this one's.
    vm.setAlertMessage(std::nullopt);
    vm.renamePattern();
    EXPECT_EQ(vm.project().channels[0].pattern(0).name, "Drums");
    // The blank and the overlong name alert; the third pass is the cancel, which is the user's own
    // choice and stays silent.
    EXPECT_EQ(vm.alertMessage().has_value(), refusedOrCancelled < 2);
  }
  EXPECT_EQ(vm.undoStack().size(), 1u);
  vm.selectCell({1, 1});  // an empty cell has no name to change
  vm.renamePattern();
  // One successful rename and three failed tries make four questions; the empty cell added none.
  EXPECT_EQ(h.dialogs->textQuestions.size(), 4u);
}

TEST(SongEditor, TheSelectedCellDrivesTheNotesTheRollEdits) {
  ViewModelHarness h(twoSlotSong());
  ProjectViewModel& vm = *h.vm;
  vm.selectCell({1, 1});  // empty
  EXPECT_TRUE(vm.editedNotes().empty());
  EXPECT_EQ(vm.notes(0).size(), 1u);  // ghost notes: the other channels in the same slot
  // There is no pattern to write into, so adding the note also creates B and puts it into the
  // cell. Both belong to one undo step, as the count below shows.
  vm.addNote(64, 8);
  EXPECT_EQ(row(vm.project(), 1), (Row{0, 1}));
  EXPECT_EQ(vm.project().channels[1].pattern(1).name, "B");
  EXPECT_EQ(vm.undoStack().size(), 1u);

  // The shared pattern: an edit in slot 1 sounds in slot 0 too.
  vm.selectCell({1, 0});
  vm.selectAll();
  vm.nudgeSelection(Nudge::right);
  vm.duplicate();  // the copy becomes the selection, in the same pattern
  vm.copy();
  vm.paste(32);
  vm.selectCell({0, 0});
  // The original, its duplicate and the pasted note. Only the duplicate was selected when copying,
  // so the paste adds one note and not two. They are read through slot 0 although the edits were
  // made in slot 1, because both slots name the same pattern.
  EXPECT_EQ(vm.editedNotes().size(), 3u);
  EXPECT_EQ(vm.editedNotes().at(0).start, drum.start + grid_division::rawValue(vm.project().grid));
  EXPECT_EQ(vm.editedNotes().at(2).start, 32);
  EXPECT_TRUE(vm.selection().empty());
  EXPECT_EQ(vm.project().channels[0].patterns.size(), 2u) << "no pattern was added on the way";

  // Undo into a shorter order brings back the slot the insert was made from.
  vm.selectCell({0, 0});
  vm.songCommand(SongCommand::insertSlot);
  EXPECT_EQ(vm.songEditor().slot(), 1u);
  // After the insert the order has three slots, and this selects the last. Undo takes it back to
  // two, where slot 2 no longer exists, so the selection has to return to slot 0.
  vm.selectCell({2, 0});
  vm.undo();
  EXPECT_EQ(vm.songEditor().slot(), 0u);
}

// The slot has one owner: whoever moves it there, the roll edits the new
// cell, the selection and the step cursor leave the old one, and a slot
// loop moves with it.
TEST(SongEditor, TheSelectedSlotMovedAtItsOwnerTakesEveryReaderAlong) {
  ViewModelHarness h(twoSlotSong());
  ProjectViewModel& vm = *h.vm;
  vm.setLoopSelectedSlot(true);
  vm.liveInput().setStepEntry(true);
  // Leaves a selection and a one-note change behind, so that the checks below see both replaced
  // and do not pass on a state that was already there.
  vm.addNote(64, 8);  // selected, and the last change is this one note
  const auto slotTicks = vm.project().totalTicks();
  ASSERT_EQ(vm.audio().liveLoop(), (TickRange{0, slotTicks}));

  // Goes straight to the song editor and not through selectCell, so every reader checked below has
  // to follow the slot by itself. True means that the slot has changed.
  EXPECT_TRUE(vm.songEditor().select(1, vm.project()));
  EXPECT_EQ(vm.editedNotes(), vm.project().channels[0].pattern(0).notes) << "slot 1 names pattern 0";
  EXPECT_TRUE(vm.noteChange().everything);
  EXPECT_TRUE(vm.selection().empty());
  EXPECT_EQ(vm.selectedCell(), (Cell{1, 0}));
  EXPECT_EQ(vm.liveInput().steps().cell(), (Cell{1, 0}));
  // The loop covers one slot's length, and slot 1 begins where slot 0 ends: from [0, slotTicks] to
  // [slotTicks, 2 * slotTicks].
  EXPECT_EQ(vm.audio().liveLoop(), (TickRange{slotTicks, 2 * slotTicks}));
  // Slot 7 is brought down to 1, the last of two. That is already selected, so nothing moves and
  // the result is false.
  EXPECT_FALSE(vm.songEditor().select(7, vm.project())) << "brought into the order: still the last slot";
}

TEST(SongEditor, AnotherDocumentStartsAtItsFirstSlot) {
  const testkit::TempDir folder;
  Project threeSlots = twoSlotSong();
  threeSlots.order.resize(3);
  // The result is true on an error, so false here means that the file was written and can be
  // opened.
  ASSERT_FALSE(atomicWrite(folder / "three.varkoon", project_store::encode(threeSlots)));
  ViewModelHarness h(twoSlotSong());
  // Slot 1 also exists in the song opened next, so a selection carried over by mistake would stay
  // valid and show as 1.
  h.vm->selectCell({1, 0});
  h.vm->open(folder / "three.varkoon");
  EXPECT_EQ(h.vm->project().order.size(), 3u);
  EXPECT_EQ(h.vm->songEditor().slot(), 0u);
}

}  // namespace
}  // namespace varkoon
