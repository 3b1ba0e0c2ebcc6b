#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "viewmodel/ProjectViewModel.hpp"
#include "viewmodel/support/SignalRecorder.hpp"
#include "viewmodel/support/ViewModelHarness.hpp"

namespace varkoon {
namespace {

using testkit::SignalRecorder;
using testkit::ViewModelHarness;
using Names = std::vector<std::string>;
using Selection = ProjectViewModel::Selection;

const Note noteA{.id = Uuid::random(), .pitch = 60, .start = 0, .length = 4};
const Note noteB{.id = Uuid::random(), .pitch = 62, .start = 16, .length = 4};
const Note otherChannelNote{.id = Uuid::random(), .pitch = 48, .start = 4, .length = 2};

// Four bars; channel 0 holds A and B, channel 1 one note; A is selected.
Project startingSong() {
  Project p;
  p.channels[0].notes = {noteA, noteB};
  p.channels[1].notes = {otherChannelNote};
  return p;
}

const Names editFired{"autosaveTask", "hasUnsavedChanges", "project", "redoStack", "undoStack"};
const Names editAndSelectionFired{"autosaveTask", "hasUnsavedChanges", "project",
                                  "redoStack",    "selection",         "undoStack"};
const Names liveEditFired{"autosaveTask", "hasUnsavedChanges", "project"};

struct EditCase {
  const char* name;
  std::function<void(ProjectViewModel&)> prepare;  // may be empty
  std::function<void(ProjectViewModel&)> operation;
  bool undoStep;
  std::function<Selection(const ProjectViewModel&)> selectionAfter;
  Names fired;
  std::function<void(const Project&)> checkSong;  // empty: the song is unchanged
};

Selection keepsA(const ProjectViewModel&) { return {noteA.id}; }
Selection empty(const ProjectViewModel&) { return {}; }

const std::vector<EditCase>& editCases() {
  static const std::vector<EditCase> cases{
      {"addNote in the pattern", {}, [](auto& vm) { vm.addNote(70, 33); }, true,
       [](const auto& vm) { return Selection{vm.selectedChannel().notes.back().id}; }, editAndSelectionFired,
       [](const Project& p) {
         ASSERT_EQ(p.channels[0].notes.size(), 3u);
         const Note& n = p.channels[0].notes.back();
         EXPECT_EQ(std::tie(n.pitch, n.start, n.length, n.velocity), std::tuple(70, 33, 1, 15));
       }},
      {"addNote at the pattern's end", {}, [](auto& vm) { vm.addNote(70, 64); }, false, keepsA, {}, {}},
      {"a live edit, length only", {},
       [](auto& vm) { vm.beginEdit().updateNote(noteA.id, std::nullopt, std::nullopt, 9); }, true, keepsA,
       editFired,
       [](const Project& p) {
         const Note& n = p.channels[0].notes[0];
         EXPECT_EQ(std::tie(n.pitch, n.start, n.length), std::tuple(60, 0, 9));
       }},
      {"a live edit of no note", {}, [](auto& vm) { vm.beginEdit().updateNote(Uuid::random(), 1, 2, 3); }, true,
       keepsA, editFired, {}},
      {"a live edit sends nothing once ended", {},
       [](auto& vm) {
         auto edit = vm.beginEdit();
         edit.end();
         edit.updateNote(noteA.id, 1, 2, 3);
       },
       true, keepsA, {"redoStack", "undoStack"}, {}},
      {"a live edit sends nothing once moved from", {},
       [](auto& vm) {
         auto first = vm.beginEdit();
         auto second = std::move(first);
         first.updateNote(noteA.id, 1, 2, 3);
         second.updateNote(noteA.id, std::nullopt, 8, std::nullopt);
       },
       true, keepsA, editFired, [](const Project& p) { EXPECT_EQ(p.channels[0].notes[0].start, 8); }},
      {"a live edit sends nothing once its step was undone", {},
       [](auto& vm) {
         auto edit = vm.beginEdit();
         vm.undo();
         edit.updateNote(noteA.id, 1, 2, 3);
       },
       false, keepsA, editAndSelectionFired, {}},
      {"a live edit of an added note", {},
       [](auto& vm) {
         auto edit = vm.beginAddNote(70, 33);
         ASSERT_TRUE(edit);
         edit->updateNote(*vm.selection().begin(), std::nullopt, std::nullopt, 5);
       },
       true, [](const auto& vm) { return Selection{vm.selectedChannel().notes.back().id}; },
       editAndSelectionFired,
       [](const Project& p) {
         ASSERT_EQ(p.channels[0].notes.size(), 3u);
         const Note& n = p.channels[0].notes.back();
         EXPECT_EQ(std::tie(n.pitch, n.start, n.length), std::tuple(70, 33, 5));
       }},
      {"no live edit of a note added at the pattern's end", {},
       [](auto& vm) { EXPECT_FALSE(vm.beginAddNote(70, 64)); }, false, keepsA, {}, {}},
      {"deleteNote", {}, [](auto& vm) { vm.deleteNote(noteA.id); }, true, empty, editAndSelectionFired,
       [](const Project& p) { EXPECT_EQ(p.channels[0].notes, std::vector<Note>{noteB}); }},
      {"deleteNote of no note", {}, [](auto& vm) { vm.deleteNote(Uuid::random()); }, true, keepsA,
       editAndSelectionFired, {}},
      {"deleteSelection", [](auto& vm) { vm.setSelection({noteA.id, noteB.id}); },
       [](auto& vm) { vm.deleteSelection(); }, true, empty, editAndSelectionFired,
       [](const Project& p) { EXPECT_TRUE(p.channels[0].notes.empty()); }},
      {"deleteSelection keeps notes of other channels",
       [](auto& vm) { vm.setSelection({noteB.id, otherChannelNote.id}); },
       [](auto& vm) { vm.deleteSelection(); },
       true, empty, editAndSelectionFired,
       [](const Project& p) {
         EXPECT_EQ(p.channels[0].notes, std::vector<Note>{noteA});
         EXPECT_EQ(p.channels[1].notes, std::vector<Note>{otherChannelNote});
       }},
      {"deleteSelection with nothing selected", [](auto& vm) { vm.setSelection({}); },
       [](auto& vm) { vm.deleteSelection(); }, false, empty, {}, {}},
      {"selectAll", {}, [](auto& vm) { vm.selectAll(); }, false,
       [](const auto&) { return Selection{noteA.id, noteB.id}; }, {"selection"}, {}},
      {"selectAll when all are selected", [](auto& vm) { vm.selectAll(); }, [](auto& vm) { vm.selectAll(); },
       false, [](const auto&) { return Selection{noteA.id, noteB.id}; }, {}, {}},
      {"setVolume clamps 20 to 15", {}, [](auto& vm) { vm.setVolume(20, 1); }, true, keepsA, editFired,
       [](const Project& p) { EXPECT_EQ(p.channels[1].volume, 15); }},
      {"setVolume clamps -3 to 0", {}, [](auto& vm) { vm.setVolume(-3, 3); }, true, keepsA, editFired,
       [](const Project& p) { EXPECT_EQ(p.channels[3].volume, 0); }},
      {"setVolume to the current volume", {}, [](auto& vm) { vm.setVolume(11, 0); }, false, keepsA, {}, {}},
      {"setVolume clamped to the current volume", [](auto& vm) { vm.setVolume(15, 0); },
       [](auto& vm) { vm.setVolume(40, 0); }, false, keepsA, {}, {}},
      {"toggleMute", {}, [](auto& vm) { vm.toggleMute(2); }, true, keepsA, editFired,
       [](const Project& p) { EXPECT_TRUE(p.channels[2].muted); }},
      {"setDuty", {}, [](auto& vm) { vm.setDuty(Duty::d75, 1); }, true, keepsA, editFired,
       [](const Project& p) { EXPECT_EQ(p.channels[1].duty, Duty::d75); }},
      {"setDuty to the current duty", {}, [](auto& vm) { vm.setDuty(Duty::d25, 1); }, false, keepsA, {}, {}},
      {"setWavePreset", {}, [](auto& vm) { vm.setWavePreset(WavePreset::soft, 2); }, true, keepsA, editFired,
       [](const Project& p) { EXPECT_EQ(p.channels[2].wave, WavePreset::soft); }},
      {"setWavePreset to the current preset", {}, [](auto& vm) { vm.setWavePreset(WavePreset::triangle, 2); },
       false, keepsA, {}, {}},
      {"setTempo clamps 10 to 40", {}, [](auto& vm) { vm.setTempo(10); }, true, keepsA, editFired,
       [](const Project& p) { EXPECT_EQ(p.tempo, 40); }},
      {"setTempo clamps 1000 to 300", {}, [](auto& vm) { vm.setTempo(1000); }, true, keepsA, editFired,
       [](const Project& p) { EXPECT_EQ(p.tempo, 300); }},
      {"setTempo to the current tempo", {}, [](auto& vm) { vm.setTempo(120); }, false, keepsA, {}, {}},
      {"setBars 3 is not a bar option", {}, [](auto& vm) { vm.setBars(3); }, false, keepsA, {}, {}},
      {"setBars to the current count", {}, [](auto& vm) { vm.setBars(4); }, false, keepsA, {}, {}},
      {"setBars 1 drops and prunes", [](auto& vm) { vm.setSelection({noteA.id, noteB.id}); },
       [](auto& vm) { vm.setBars(1); }, true, keepsA, editAndSelectionFired,
       [](const Project& p) {
         EXPECT_EQ(p.bars, 1);
         EXPECT_EQ(p.channels[0].notes, std::vector<Note>{noteA});
       }},
      {"setGrid keeps the notes", {}, [](auto& vm) { vm.setGrid(GridDivision::quarter); }, true, keepsA,
       editFired,
       [](const Project& p) {
         EXPECT_EQ(p.grid, GridDivision::quarter);
         EXPECT_EQ(p.channels, startingSong().channels);
       }},
      {"setGrid to the current grid", {}, [](auto& vm) { vm.setGrid(GridDivision::sixteenth); }, false,
       keepsA, {}, {}},
      {"toggleLoop", {}, [](auto& vm) { vm.toggleLoop(); }, true, keepsA, editFired,
       [](const Project& p) { EXPECT_FALSE(p.loop); }},
  };
  return cases;
}

TEST(ProjectViewModelEditProtocol, EveryEditFollowsTheTable) {
  for (const auto& c : editCases()) {
    SCOPED_TRACE(c.name);
    ViewModelHarness h(startingSong());
    h.dialogs->confirmAnswers.push_back(true);  // fewer bars ask before notes go
    auto& vm = *h.vm;
    vm.setSelection({noteA.id});
    if (c.prepare) c.prepare(vm);
    const Project before = vm.project();
    const size_t undoBefore = vm.undoStack().size();
    const bool unsavedBefore = vm.hasUnsavedChanges();

    SignalRecorder recorder(vm);
    c.operation(vm);

    EXPECT_EQ(recorder.firedNames(), c.fired);
    EXPECT_EQ(vm.undoStack().size(), undoBefore + (c.undoStep ? 1 : 0));
    if (c.undoStep) {
      EXPECT_EQ(vm.undoStack().back(), before);
    }
    EXPECT_EQ(vm.selection(), c.selectionAfter(vm));
    if (c.checkSong) {
      c.checkSong(vm.project());
    } else {
      EXPECT_EQ(vm.project(), before);
    }
    const bool songTouched = std::ranges::find(c.fired, "project") != c.fired.end();
    EXPECT_EQ(vm.hasUnsavedChanges(), unsavedBefore || songTouched);
    if (c.undoStep) {
      vm.undo();
      EXPECT_EQ(vm.project(), before) << "one undo takes the whole edit back";
    }
  }
}

TEST(ProjectViewModelNoteEditing, AddNoteSnapsToTheGridAndFitsThePattern) {
  struct Case {
    GridDivision grid;
    int64_t bars;
    int64_t start;
    std::optional<std::pair<int64_t, int64_t>> added;  // start, length
  };
  const std::vector<Case> cases{
      {GridDivision::quarter, 4, 5, std::pair(4, 4)},   {GridDivision::eighth, 1, 15, std::pair(14, 2)},
      {GridDivision::eighth, 1, 16, std::nullopt},      {GridDivision::sixteenth, 4, -7, std::pair(0, 1)},
      {GridDivision::quarter, 4, -1, std::pair(0, 4)},  {GridDivision::sixteenth, 1, 15, std::pair(15, 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "grid " << grid_division::label(c.grid) << " bars " << c.bars
                                      << " start " << c.start);
    Project song;
    song.grid = c.grid;
    song.bars = c.bars;
    ViewModelHarness h(song);
    h.vm->addNote(60, c.start);
    if (!c.added) {
      EXPECT_TRUE(h.vm->selectedChannel().notes.empty());
      EXPECT_FALSE(h.vm->canUndo());
      continue;
    }
    ASSERT_EQ(h.vm->selection().size(), 1u);
    const auto n = h.vm->note(*h.vm->selection().begin());
    ASSERT_TRUE(n);
    EXPECT_EQ(std::pair(n->start, n->length), *c.added);
    EXPECT_EQ(n->velocity, 15);
  }
}

TEST(ProjectViewModelNoteEditing, WorksOnTheSelectedChannelOnly) {
  ViewModelHarness h(startingSong());
  auto& vm = *h.vm;
  vm.setSelectedChannelIndex(1);
  EXPECT_FALSE(vm.note(noteA.id));
  EXPECT_EQ(vm.note(otherChannelNote.id), otherChannelNote);
  vm.beginEdit().updateNote(noteA.id, 90, 9, 9);
  EXPECT_EQ(vm.project().channels[0].notes[0], noteA);
  vm.addNote(50, 0);
  EXPECT_EQ(vm.project().channels[1].notes.size(), 2u);
  EXPECT_EQ(vm.project().channels[0].notes.size(), 2u);
}

TEST(ProjectViewModelNoteEditing, AddThenUndoLeavesNoNoteAndNoSelection) {
  ViewModelHarness h;
  h.vm->addNote(60, 3);
  h.vm->undo();
  EXPECT_TRUE(h.vm->selectedChannel().notes.empty());
  EXPECT_TRUE(h.vm->selection().empty());
}

TEST(ProjectViewModelNoteEditing, ADragIsOneUndoStep) {
  ViewModelHarness h(startingSong());
  auto& vm = *h.vm;
  vm.setSelection({noteA.id});
  auto edit = vm.beginEdit();
  for (int64_t start = 1; start <= 8; ++start) edit.updateNote(noteA.id, 61, start, std::nullopt);
  edit.end();
  EXPECT_EQ(vm.undoStack().size(), 1u);
  EXPECT_EQ(vm.note(noteA.id)->start, 8);
  vm.undo();
  EXPECT_EQ(vm.project(), startingSong());
  EXPECT_FALSE(vm.canUndo());
}

TEST(ProjectViewModelNoteEditing, ForeignSelectedIdentifierIsDroppedByTheNextPrune) {
  ViewModelHarness h(startingSong());
  auto& vm = *h.vm;
  vm.setSelection({noteA.id, otherChannelNote.id});
  vm.setBars(8);
  EXPECT_EQ(vm.selection(), Selection{noteA.id});
}

TEST(ProjectViewModelSettings, ShrinkingBarsDropsAndCutsNotesAndUndoBringsThemBack) {
  Project song;
  song.bars = 8;
  const Note inside{.pitch = 60, .start = 10, .length = 4};
  const Note crossing{.pitch = 62, .start = 60, .length = 10};
  const Note after{.pitch = 64, .start = 64, .length = 2};
  const Note late{.pitch = 65, .start = 100, .length = 4};
  song.channels[0].notes = {inside, crossing, after, late};
  song.channels[3].notes = {Note{.pitch = 1, .start = 70, .length = 1}};
  ViewModelHarness h(song);
  auto& vm = *h.vm;
  vm.selectAll();

  h.dialogs->confirmAnswers = {false, true};
  vm.setBars(4);
  ASSERT_EQ(h.dialogs->confirmations.size(), 1u);
  EXPECT_EQ(h.dialogs->confirmations[0].message, "Remove 3 notes after bar 4?") << "the one cut short stays";
  EXPECT_EQ(h.dialogs->confirmations[0].action, "Remove");
  EXPECT_EQ(vm.project(), song) << "cancelled";
  EXPECT_FALSE(vm.canUndo());
  EXPECT_EQ(vm.selection().size(), 4u);
  vm.setBars(4);
  const auto& notes = vm.project().channels[0].notes;
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0], inside);
  EXPECT_EQ(notes[1].id, crossing.id);
  EXPECT_EQ(notes[1].length, 4);
  EXPECT_TRUE(vm.project().channels[3].notes.empty());
  EXPECT_EQ(vm.selection(), (Selection{inside.id, crossing.id}));

  vm.undo();
  EXPECT_EQ(vm.project(), song);
  vm.redo();
  EXPECT_EQ(vm.project().bars, 4);
  vm.setBars(8);
  EXPECT_EQ(vm.project().channels[0].notes.size(), 2u) << "growing again does not bring notes back";
  EXPECT_EQ(h.dialogs->confirmations.size(), 2u) << "nothing to ask when nothing goes";
}

TEST(ProjectViewModelSettings, TogglesTwiceAreTwoUndoSteps) {
  ViewModelHarness h;
  auto& vm = *h.vm;
  vm.toggleMute(1);
  vm.toggleMute(1);
  vm.toggleLoop();
  vm.toggleLoop();
  EXPECT_EQ(vm.project(), Project());
  EXPECT_EQ(vm.undoStack().size(), 4u);
}

}  // namespace
}  // namespace varkoon
