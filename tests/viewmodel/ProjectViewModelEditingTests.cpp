/*
 * Tests that drive ProjectViewModel through its public calls and check the song, the selection,
 * the undo history and the fired signal names. The first half is a table: a case gives a
 * preparation, one operation and the expected outcome, and a single test body runs the cases
 * through the same protocol of snapshot, operate, compare, undo and redo. The remaining tests
 * cover what the table does not fit: grid snapping, out-of-range requests, channel isolation,
 * multi-update drags and bar changes that ask first. Each test or case builds its own harness, so
 * no history or selection carries over. The constant notes are shared, and their identifiers stay
 * the same for the whole run, so songs built separately compare equal.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>

#include "model/NoteBounds.hpp"
#include "model/PitchRange.hpp"

#include "viewmodel/ProjectViewModel.hpp"
#include "viewmodel/editing/NoteEffects.hpp"
#include "viewmodel/support/SignalRecorder.hpp"
#include "viewmodel/support/ViewModelHarness.hpp"

namespace varkoon {
namespace {

using testkit::SignalRecorder;
using testkit::ViewModelHarness;
using Names = std::vector<std::string>;
using Selection = ProjectViewModel::Selection;

// The identifiers are random but drawn once per run, so a song built again later by startingSong()
// equals an earlier one. A and B lie a bar apart, at ticks 0 and 16, which lets the one-bar case
// drop B and keep A.
const Note noteA{.id = Uuid::random(), .pitch = 60, .start = 0, .length = 4};
const Note noteB{.id = Uuid::random(), .pitch = 62, .start = 16, .length = 4};
const Note otherChannelNote{.id = Uuid::random(), .pitch = 48, .start = 4, .length = 2};

// Four bars; channel 0 holds A and B, channel 1 one note; A is selected.
Project startingSong() {
  // Neither bars nor grid is set here, so the cases lean on the Project defaults: four bars are 64
  // ticks, and the grid cell is one tick long. Changing those defaults shifts expectations such as
  // the refusal at tick 64.
  Project p;
  p.channels[0].notesToEdit(0) = {noteA, noteB};
  p.channels[1].notesToEdit(0) = {otherChannelNote};
  return p;
}

// These lists are compared as whole vectors with what the recorder returns, so a missing, extra or
// misplaced name fails; keep them alphabetical. Song settings fire "project", while edits confined
// to notes fire "notes" instead.
const Names editFired{"autosaveTask", "hasUnsavedChanges", "project", "redoStack", "undoStack"};
const Names editAndSelectionFired{"autosaveTask", "hasUnsavedChanges", "project",
                                  "redoStack",    "selection",         "undoStack"};
const Names noteEditFired{"autosaveTask", "hasUnsavedChanges", "notes", "redoStack", "undoStack"};
const Names noteEditAndSelectionFired{"autosaveTask", "hasUnsavedChanges", "notes",
                                      "redoStack",    "selection",         "undoStack"};
// The flag is signalled when it changes. If a case's preparation already edited the song, the
// operation leaves it true and "hasUnsavedChanges" must be absent. Adding an edit to a preparation
// means switching the case to a list like this one.
const Names noteEditOfEditedFired{"autosaveTask", "notes", "redoStack", "undoStack"};  // already unsaved

// One row of the protocol table. The fields are filled by position in editCases(), so a new field
// or a changed order affects the rows there.
struct EditCase {
  const char* name;
  // Runs before the snapshot and before the recorder exists, so its signals and undo steps do not
  // count towards the expectations.
  std::function<void(ProjectViewModel&)> prepare;  // may be empty
  std::function<void(ProjectViewModel&)> operation;
  // True demands exactly one more entry on the undo stack, however many updates the operation
  // sent. False demands the same size as before, which also fits an operation that edits and then
  // undoes itself.
  bool undoStep;
  // A function rather than a value, because an added note gets its identifier during the operation
  // and can be looked up only afterwards.
  std::function<Selection(const ProjectViewModel&)> selectionAfter;
  // The complete expected list; an empty one means that nothing may fire at all.
  Names fired;
  std::function<void(const Project&)> checkSong;  // empty: the song is unchanged
};

// The test selects A before the preparation runs, so this is the expected result for an operation
// that leaves the selection alone.
Selection keepsA(const ProjectViewModel&) { return {noteA.id}; }
Selection both(const ProjectViewModel&) { return {noteA.id, noteB.id}; }
void selectBoth(ProjectViewModel& vm) { vm.setSelection({noteA.id, noteB.id}); }
// Gives A, at pitch 60, a slide target of 65. As a preparation it also leaves the song unsaved and
// one step on the undo stack.
void slideA(ProjectViewModel& vm) { vm.setSlideOffset(5); }
Selection empty(const ProjectViewModel&) { return {}; }
const Names editOfEditedFired{"autosaveTask", "project", "redoStack", "undoStack"};  // already unsaved

// Two further instruments on channel 0: A plays the first, B the second, and
// the first is current.
void twoInstrumentsOnAAndB(ProjectViewModel& vm) {
  // Instruments are numbered from 1, and 0 stands for the channel's own sound. The next call acts
  // on the selected notes, so this helper needs A to be selected on entry.
  vm.instruments().add();
  vm.instruments().setNotesInstrument(1);
  vm.instruments().add();
  // The selection moves to B so that instrument 2 reaches B alone, then returns to A because the
  // cases expect keepsA afterwards.
  vm.setSelection({noteB.id});
  vm.instruments().setNotesInstrument(2);
  vm.setSelection({noteA.id});
  // Adding an instrument makes it current, so the second is current by now. Remove, move and
  // duplicate act on the current one, and their expected numbers assume it is the first.
  vm.instruments().setCurrent(1);
}

const std::vector<EditCase>& editCases() {
  // Built at the first call and kept, so the rows are made after the lists above are initialised.
  // The lambdas capture nothing; they reach the notes as namespace constants and get the view
  // model as an argument.
  static const std::vector<EditCase> cases{
      {"addNote in the pattern", {}, [](auto& vm) { vm.addNote(70, 33); }, true,
       [](const auto& vm) { return Selection{vm.editedNotes().back().id}; }, noteEditAndSelectionFired,
       [](const Project& p) {
         // A fatal assertion returns from this lambda only: it protects the back() below, while
         // the test carries on with its remaining checks.
         ASSERT_EQ(p.channels[0].pattern(0).notes.size(), 3u);
         const Note& n = p.channels[0].pattern(0).notes.back();
         // The default grid gives a length of 1, and a new note starts at the loudest velocity,
         // 15.
         EXPECT_EQ(std::tie(n.pitch, n.start, n.length, n.velocity), std::tuple(70, 33, 1, 15));
       }},
      {"addNote at the pattern's end", {}, [](auto& vm) { vm.addNote(70, 64); }, false, keepsA, {}, {}},
      {"a live edit, length only", {},
       [](auto& vm) { vm.beginEdit().updateNote(noteA.id, std::nullopt, std::nullopt, 9); }, true, keepsA,
       noteEditFired,
       [](const Project& p) {
         const Note& n = p.channels[0].pattern(0).notes[0];
         // The two empty optionals in the call mean "keep", so pitch 60 and start 0 survive while
         // the length becomes 9.
         EXPECT_EQ(std::tie(n.pitch, n.start, n.length), std::tuple(60, 0, 9));
       }},
      {"a live edit of no note", {}, [](auto& vm) { vm.beginEdit().updateNote(Uuid::random(), 1, 2, 3); }, false,
       keepsA, {}, {}},
      {"a live edit that moves nothing, as a press that only selects", {},
       [](auto& vm) {
         auto edit = vm.beginEdit();
         // Both updates name values the note already has. Beginning an edit costs nothing by
         // itself: the undo step must appear with the first real change, or a mere click would
         // fill the history.
         edit.updateNote(noteA.id, noteA.pitch, noteA.start, std::nullopt);
         edit.updateNote(noteA.id, std::nullopt, std::nullopt, noteA.length);
       },
       false, keepsA, {}, {}},
      {"a live edit sends nothing once ended", {},
       [](auto& vm) {
         auto edit = vm.beginEdit();
         edit.end();
         // The identifier is valid and the values differ from A's, so if an ended edit still
         // passed updates on, the song would no longer match the snapshot.
         edit.updateNote(noteA.id, 1, 2, 3);
       },
       false, keepsA, {}, {}},
      {"a live edit sends nothing once moved from", {},
       [](auto& vm) {
         auto first = vm.beginEdit();
         auto second = std::move(first);
         // Used after the move on purpose: the moved-from edit must stay callable and do nothing.
         // The one undo step and the new start of 8 come from the second handle.
         first.updateNote(noteA.id, 1, 2, 3);
         second.updateNote(noteA.id, std::nullopt, 8, std::nullopt);
       },
       true, keepsA, noteEditFired, [](const Project& p) { EXPECT_EQ(p.channels[0].pattern(0).notes[0].start, 8); }},
      {"a live edit sends nothing once its step was undone", {},
       [](auto& vm) {
         auto edit = vm.beginEdit();
         edit.updateNote(noteA.id, std::nullopt, 8, std::nullopt);
         // Undoing while the edit is open takes its step away. Both "notes" and "project" are
         // expected for this case, since the edit fires the former and undo touches the whole
         // song.
         vm.undo();
         // Must not reach the song: the undo step that covered this edit is gone, so a late change
         // could not be taken back. With no checkSong given, the song has to equal the snapshot.
         edit.updateNote(noteA.id, 62, 2, 3);
       },
       false, keepsA,
       {"autosaveTask", "hasUnsavedChanges", "notes", "project", "redoStack", "selection", "undoStack"}, {}},
      {"a live edit of an added note", {},
       [](auto& vm) {
         auto edit = vm.beginAddNote(70, 33);
         // beginAddNote yields an empty result when the note does not fit. The assertion leaves
         // the lambda before the dereference below in that case.
         ASSERT_TRUE(edit);
         // Adding selected the new note and nothing else, so the first selected identifier is its
         // own. Adding and stretching to length 5 still make one undo step.
         edit->updateNote(*vm.selection().begin(), std::nullopt, std::nullopt, 5);
       },
       true, [](const auto& vm) { return Selection{vm.editedNotes().back().id}; },
       noteEditAndSelectionFired,
       [](const Project& p) {
         ASSERT_EQ(p.channels[0].pattern(0).notes.size(), 3u);
         const Note& n = p.channels[0].pattern(0).notes.back();
         EXPECT_EQ(std::tie(n.pitch, n.start, n.length), std::tuple(70, 33, 5));
       }},
      {"no live edit of a note added at the pattern's end", {},
       [](auto& vm) { EXPECT_FALSE(vm.beginAddNote(70, 64)); }, false, keepsA, {}, {}},
      {"deleteNote", {}, [](auto& vm) { vm.deleteNote(noteA.id); }, true, empty, noteEditAndSelectionFired,
       [](const Project& p) { EXPECT_EQ(p.channels[0].pattern(0).notes, std::vector<Note>{noteB}); }},
      {"deleteNote of no note", {}, [](auto& vm) { vm.deleteNote(Uuid::random()); }, false, keepsA, {}, {}},
      {"deleteSelection", [](auto& vm) { vm.setSelection({noteA.id, noteB.id}); },
       [](auto& vm) { vm.deleteSelection(); }, true, empty, noteEditAndSelectionFired,
       [](const Project& p) { EXPECT_TRUE(p.channels[0].pattern(0).notes.empty()); }},
      {"deleteSelection keeps notes of other channels",
       [](auto& vm) { vm.setSelection({noteB.id, otherChannelNote.id}); },
       [](auto& vm) { vm.deleteSelection(); },
       true, empty, noteEditAndSelectionFired,
       [](const Project& p) {
         // The selection held B and a note of channel 1. B goes and A, unselected, stays.
         EXPECT_EQ(p.channels[0].pattern(0).notes, std::vector<Note>{noteA});
         // The foreign note survives although it was selected; its identifier leaves the selection
         // all the same, as this case expects an empty one.
         EXPECT_EQ(p.channels[1].pattern(0).notes, std::vector<Note>{otherChannelNote});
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
       [](auto& vm) { vm.setBars(1); }, true, keepsA,
       {"autosaveTask", "hasUnsavedChanges", "notes", "project", "redoStack", "selection", "undoStack"},
       [](const Project& p) {
         EXPECT_EQ(p.bars, 1);
         // One bar is 16 ticks. A covers 0 to 4 and stays; B starts at 16, the first tick past the
         // new end, so it is dropped from the song and from the selection.
         EXPECT_EQ(p.channels[0].pattern(0).notes, std::vector<Note>{noteA});
       }},
      {"setGrid keeps the notes", {}, [](auto& vm) { vm.setGrid(GridDivision::quarter); }, true, keepsA,
       editFired,
       [](const Project& p) {
         EXPECT_EQ(p.grid, GridDivision::quarter);
         // Comparing with a freshly built song covers every channel in one check, and works
         // because the note identifiers are the same in both.
         EXPECT_EQ(p.channels, startingSong().channels);
       }},
      {"setGrid to the current grid", {}, [](auto& vm) { vm.setGrid(GridDivision::sixteenth); }, false,
       keepsA, {}, {}},
      {"toggleLoop", {}, [](auto& vm) { vm.toggleLoop(); }, true, keepsA, editFired,
       [](const Project& p) { EXPECT_FALSE(p.loop); }},
      {"setSlideOffset of every selected note, kept in the range", selectBoth,
       [](auto& vm) { vm.setSlideOffset(35); }, true, both, noteEditFired,
       [](const Project& p) {
         // The offset applies to each note's own pitch: 60 + 35 = 95 fits.
         EXPECT_EQ(p.channels[0].pattern(0).notes[0].slide, 95);
         // 62 + 35 = 97 is above the highest pitch, 96, so the target stops there instead of the
         // request being refused.
         EXPECT_EQ(p.channels[0].pattern(0).notes[1].slide, 96);
       }},
      {"setSlideOffset none removes the slide", slideA, [](auto& vm) { vm.setSlideOffset(std::nullopt); }, true,
       keepsA, noteEditOfEditedFired, [](const Project& p) { EXPECT_FALSE(p.channels[0].pattern(0).notes[0].slide); }},
      {"setSlideOffset that changes nothing", slideA, [](auto& vm) { vm.setSlideOffset(5); }, false, keepsA, {},
       {}},
      {"setSlideTarget by hand", {}, [](auto& vm) { vm.setSlideTarget(noteA.id, 48); }, true, keepsA, noteEditFired,
       [](const Project& p) { EXPECT_EQ(p.channels[0].pattern(0).notes[0].slide, 48); }},
      {"setSlideTarget to its own pitch removes it", slideA, [](auto& vm) { vm.setSlideTarget(noteA.id, 60); },
       true, keepsA, noteEditOfEditedFired, [](const Project& p) { EXPECT_FALSE(p.channels[0].pattern(0).notes[0].slide); }},
      {"setVibrato, limited to its deepest", selectBoth, [](auto& vm) { vm.setVibrato(9); }, true, both,
       noteEditFired,
       [](const Project& p) {
         // The requested depth of 9 is limited to 3, for both selected notes.
         for (const Note& n : p.channels[0].pattern(0).notes) EXPECT_EQ(n.vibrato, 3);
       }},
      {"setArp", {}, [](auto& vm) { vm.setArp({3, 7}); }, true, keepsA, noteEditFired,
       [](const Project& p) {
         EXPECT_EQ(p.channels[0].pattern(0).notes[0].arp, (std::array<int64_t, 2>{3, 7}));
         // B was not selected, so it keeps the default pair of zeros.
         EXPECT_EQ(p.channels[0].pattern(0).notes[1].arp, (std::array<int64_t, 2>{0, 0}));
       }},
      {"no effects on the drums",
       [](auto& vm) {
         // Changing the channel empties the selection, so a drum note is added to have something
         // selected that the effects could apply to.
         vm.setSelectedChannelIndex(3);
         vm.addNote(1, 0);
       },
       [](auto& vm) {
         // Three requests in a row, none of which may fire a signal or change the drum note:
         // effects need a melodic channel.
         vm.setArp({4, 7});
         vm.setVibrato(2);
         vm.setSlideOffset(3);
       },
       false, [](const auto& vm) { return Selection{vm.editedNotes().back().id}; }, {}, {}},
      {"a live velocity edit of the selection, kept at 0 and above", selectBoth,
       [](auto& vm) {
         auto edit = vm.beginEdit();
         // The notes are read again for the second call, so the shifts add up: 15 - 4 = 11, then
         // 11 - 20 is held at 0. Both belong to one edit and cost one undo step.
         edit.updateNotes(withVelocityShifted(vm.selectedNotes(), -4));
         edit.updateNotes(withVelocityShifted(vm.selectedNotes(), -20));
       },
       true, both, noteEditFired,
       [](const Project& p) {
         for (const Note& n : p.channels[0].pattern(0).notes) EXPECT_EQ(n.velocity, 0);
       }},
      {"a velocity above the loudest changes nothing", {},
       [](auto& vm) { vm.beginEdit().updateNotes(withVelocityShifted(vm.selectedNotes(), 3)); }, false, keepsA, {},
       {}},
      {"drums take velocities too",
       [](auto& vm) {
         vm.setSelectedChannelIndex(3);
         // The added row starts at velocity 15, so the shift of -6 in the operation has to give 9.
         // This add also makes the song unsaved, hence the shorter signal list.
         vm.addNote(1, 0);
       },
       [](auto& vm) { vm.beginEdit().updateNotes(withVelocityShifted(vm.selectedNotes(), -6)); }, true,
       [](const auto& vm) { return Selection{vm.editedNotes().back().id}; }, noteEditOfEditedFired,
       [](const Project& p) { EXPECT_EQ(p.channels[3].pattern(0).notes.back().velocity, 9); }},
      {"a live move keeps the slide relative to the pitch, in the range", slideA,
       [](auto& vm) { vm.beginEdit().updateNote(noteA.id, 95, std::nullopt, std::nullopt); }, true, keepsA,
       noteEditOfEditedFired, [](const Project& p) { EXPECT_EQ(p.channels[0].pattern(0).notes[0].slide, 96); }},
      {"nudging keeps the slide relative to the pitch", slideA, [](auto& vm) { vm.nudgeSelection(Nudge::octaveUp); },
       true, keepsA, noteEditOfEditedFired,
       [](const Project& p) {
         EXPECT_EQ(p.channels[0].pattern(0).notes[0].pitch, 72);
         // The slide is stored as a pitch, not as a distance, so it has to move along with its
         // note: 60 to 72 takes 65 to 77. Otherwise the interval of 5 would change.
         EXPECT_EQ(p.channels[0].pattern(0).notes[0].slide, 77);
       }},
      {"setEnvelope", {}, [](auto& vm) { vm.setEnvelope({0, 9, 0.5, 1}, 1); }, true, keepsA, editFired,
       [](const Project& p) { EXPECT_EQ(p.channels[1].envelope, (EnvelopeShape{0.001, 5, 0.5, 1})); }},
      {"setEnvelope of the drums", {}, [](auto& vm) { vm.setEnvelope({0.5, 1, 0.5, 1}, 3); }, false, keepsA, {},
       {}},
      {"setWaveTable", {}, [](auto& vm) { vm.setWaveTable(WaveLevels{20}, 2); }, true, keepsA, editFired,
       [](const Project& p) { EXPECT_EQ(p.channels[2].waveTable->front(), 15); }},
      {"setWaveTable of a pulse channel", {}, [](auto& vm) { vm.setWaveTable(WaveLevels{}, 0); }, false, keepsA,
       {}, {}},
      {"add an instrument", {}, [](auto& vm) { vm.instruments().add(); }, true, keepsA, editFired,
       [](const Project& p) {
         ASSERT_EQ(p.channels[0].instruments.size(), 1u);
         EXPECT_EQ(p.channels[0].instruments[0].name, "INSTRUMENT 1");
         // The new instrument copies the channel's settings, so switching to it does not change
         // the duty until it is edited.
         EXPECT_EQ(p.channels[0].instruments[0].duty, p.channels[0].duty) << "it starts from the own sound";
       }},
      {"the selected notes' instrument", [](auto& vm) { vm.instruments().add(); },
       [](auto& vm) { vm.instruments().setNotesInstrument(1); }, true, keepsA, noteEditOfEditedFired,
       [](const Project& p) {
         // Only A was selected, and instrument 1 exists because the preparation added it. Without
         // that, the request is a no-op, as the next case checks.
         EXPECT_EQ(p.channels[0].pattern(0).notes[0].instrument, 1);
         EXPECT_EQ(p.channels[0].pattern(0).notes[1].instrument, 0);
       }},
      {"an instrument the channel lacks", {}, [](auto& vm) { vm.instruments().setNotesInstrument(1); }, false,
       keepsA, {}, {}},
      {"delete an instrument: its notes go to the own sound", twoInstrumentsOnAAndB,
       [](auto& vm) { vm.instruments().remove(); }, true, keepsA, editOfEditedFired,
       [](const Project& p) {
         // Instrument 1 was current and is removed, leaving the former second one in the first
         // place.
         ASSERT_EQ(p.channels[0].instruments.size(), 1u);
         EXPECT_EQ(p.channels[0].instruments[0].name, "INSTRUMENT 2");
         // A played the removed instrument and falls back to 0, the channel's own sound.
         EXPECT_EQ(p.channels[0].pattern(0).notes[0].instrument, 0);
         // B played number 2, which is now number 1. Notes refer to instruments by position, so
         // they must be renumbered or B would point past the end of the list.
         EXPECT_EQ(p.channels[0].pattern(0).notes[1].instrument, 1);
       }},
      {"move an instrument: each note keeps its sound", twoInstrumentsOnAAndB,
       [](auto& vm) { vm.instruments().move(2); }, true, keepsA, editOfEditedFired,
       [](const Project& p) {
         // The list is indexed from 0 while notes count from 1: index 1 is the place that a note
         // calls instrument 2.
         EXPECT_EQ(p.channels[0].instruments[1].name, "INSTRUMENT 1");
         // A goes from 1 to 2 and B from 2 to 1, following their instruments through the swap.
         EXPECT_EQ(p.channels[0].pattern(0).notes[0].instrument, 2);
         EXPECT_EQ(p.channels[0].pattern(0).notes[1].instrument, 1);
       }},
      {"duplicate an instrument", twoInstrumentsOnAAndB, [](auto& vm) { vm.instruments().duplicate(); }, true,
       keepsA, editOfEditedFired,
       [](const Project& p) {
         ASSERT_EQ(p.channels[0].instruments.size(), 3u);
         // The copy goes directly after its source, not at the end of the list.
         EXPECT_EQ(p.channels[0].instruments[1], p.channels[0].instruments[0]);
         // The copy takes place 2, pushing the instrument B plays from 2 to 3; B's number follows
         // it.
         EXPECT_EQ(p.channels[0].pattern(0).notes[1].instrument, 3);
       }},
      {"rename an instrument", [](auto& vm) { vm.instruments().add(); },
       [](auto& vm) { vm.instruments().rename("  ECHO "); }, true, keepsA, editOfEditedFired,
       [](const Project& p) { EXPECT_EQ(p.channels[0].instruments[0].name, "ECHO"); }},
      {"a name of nothing is refused", [](auto& vm) { vm.instruments().add(); },
       [](auto& vm) { vm.instruments().rename(" "); }, false, keepsA, {"alertMessage"}, {}},
      {"a new note takes the current instrument", [](auto& vm) { vm.instruments().add(); },
       [](auto& vm) { vm.addNote(70, 33); }, true,
       [](const auto& vm) { return Selection{vm.editedNotes().back().id}; },
       {"autosaveTask", "notes", "redoStack", "selection", "undoStack"},
       [](const Project& p) { EXPECT_EQ(p.channels[0].pattern(0).notes.back().instrument, 1); }},
      {"a drum of its own", [](auto& vm) { vm.setSelectedChannelIndex(3); },
       [](auto& vm) { vm.instruments().add(); }, true, empty, editFired,
       [](const Project& p) {
         // The channel offers four drum rows, 0 to 3, before any is added, so the first own drum
         // is the fifth.
         ASSERT_EQ(p.channels[3].drumSet().size(), 5u);
         EXPECT_EQ(p.channels[3].drums.back().name, "DRUM 5");
       }},
      {"a drum's sound", [](auto& vm) { vm.setSelectedChannelIndex(3); },
       [](auto& vm) { vm.instruments().setDrum(DrumSound{.name = "KICK", .decay = 9}); }, true, empty, editFired,
       [](const Project& p) { EXPECT_EQ(p.channels[3].drums.at(0).decay, DrumSound::decayRange.high); }},
      {"a stroke draws the current instrument's wave", [](auto& vm) {
         // The switch drops the selection, which is why this case expects an empty one. The
         // instrument added next becomes current and receives the stroke.
         vm.setSelectedChannelIndex(2);
         vm.instruments().add();
       },
       [](auto& vm) { vm.beginEdit().updateWaveTable(WaveLevels{}, 2); }, true, empty, editOfEditedFired,
       [](const Project& p) {
         // With an instrument current, the stroke writes to that instrument although the call
         // names the channel.
         EXPECT_EQ(p.channels[2].waveTable, std::nullopt) << "the channel's own wave stays";
         EXPECT_EQ(p.channels[2].instruments.at(0).waveTable, WaveLevels{});
       }},
      {"the own sound is the channel's duty", {},
       [](auto& vm) {
         // sound is a local copy, so the duty changes nothing until setSound hands it back. No
         // instrument was added here, so the current sound is the channel's own and the result
         // lands in its duty.
         Instrument sound = vm.instruments().sound();
         sound.duty = Duty::d125;
         vm.instruments().setSound(sound);
       },
       true, keepsA, editFired, [](const Project& p) { EXPECT_EQ(p.channels[0].duty, Duty::d125); }},
  };
  return cases;
}

// Runs each row on a fresh view model. The trace adds the case name to failures, and a failed
// expectation does not stop later rows.
TEST(ProjectViewModelEditProtocol, EveryEditFollowsTheTable) {
  for (const auto& c : editCases()) {
    SCOPED_TRACE(c.name);
    ViewModelHarness h(startingSong());
    // Queued for every row, although a row that asks nothing leaves the answer unused.
    h.dialogs->confirmAnswers.push_back(true);  // fewer bars ask before notes go
    auto& vm = *h.vm;
    vm.setSelection({noteA.id});
    if (c.prepare) c.prepare(vm);
    // A full copy, taken after the preparation, since the view model's own song changes below. It
    // serves as the expected undo entry, the unchanged song and the result of undo.
    const Project before = vm.project();
    // What undo can give back: the selected notes that the edited cell holds.
    ProjectViewModel::Selection selectionBefore;
    // Undo restores less than the selection may have held. With B and a channel 1 note selected,
    // only B is among the edited notes, so only B is expected back.
    for (const Note& n : vm.editedNotes())
      if (vm.selection().contains(n.id)) selectionBefore.insert(n.id);
    // The preparation may have pushed steps of its own, so the check below compares growth, not an
    // absolute size.
    const size_t undoBefore = vm.undoStack().size();
    const bool unsavedBefore = vm.hasUnsavedChanges();

    // Created after the preparation and the snapshots so that it records the operation alone. Its
    // names are compared before the undo and redo below, which fire signals too.
    SignalRecorder recorder(vm);
    c.operation(vm);
    // Copied now because undo replaces the selection, and redo has to bring back this one.
    const auto selectionAfter = vm.selection();

    EXPECT_EQ(recorder.firedNames(), c.fired);
    EXPECT_EQ(vm.undoStack().size(), undoBefore + (c.undoStep ? 1 : 0));
    if (c.undoStep) {
      // The stack stores the song as it was before the edit, so its newest entry must equal the
      // snapshot.
      EXPECT_EQ(vm.undoStack().back(), before);
    }
    EXPECT_EQ(vm.selection(), c.selectionAfter(vm));
    if (c.checkSong) {
      c.checkSong(vm.project());
    } else {
      EXPECT_EQ(vm.project(), before);
    }
    // Derived from the signals so that rows need no extra field. A row firing just "selection" or
    // "alertMessage" must leave the flag as it was, while an edit undone within the operation
    // still leaves it set.
    const bool songTouched = std::ranges::find(c.fired, "project") != c.fired.end() ||
                             std::ranges::find(c.fired, "notes") != c.fired.end();
    EXPECT_EQ(vm.hasUnsavedChanges(), unsavedBefore || songTouched);
    if (c.undoStep) {
      // The preparation's own steps stay on the stack: this undo returns to the snapshot, not to
      // the starting song.
      vm.undo();
      EXPECT_EQ(vm.project(), before) << "one undo takes the whole edit back";
      EXPECT_EQ(vm.selection(), selectionBefore) << "with the selection of then";
      vm.redo();
      EXPECT_EQ(vm.selection(), selectionAfter) << "and a redo brings the edit's own back";
    }
  }
}

TEST(ProjectViewModelNoteEditing, AddNoteSnapsToTheGridAndFitsThePattern) {
  struct Case {
    GridDivision grid;
    int64_t bars;
    int64_t start;
    // Empty when the note must be refused.
    std::optional<std::pair<int64_t, int64_t>> added;  // start, length
  };
  // A start is rounded down to its cell and the length is one cell: on the quarter grid 5 becomes
  // 4 with length 4. A negative start goes to 0. In one bar of 16 ticks, 15 on the eighth grid
  // gives 14, but 16 is already outside.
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
    // A refused note must leave no undo step either, otherwise the user would undo something that
    // never happened.
    if (!c.added) {
      EXPECT_TRUE(h.vm->editedNotes().empty());
      EXPECT_FALSE(h.vm->canUndo());
      continue;
    }
    ASSERT_EQ(h.vm->selection().size(), 1u);
    // Adding selects the new note, which is how the test finds it without knowing its identifier.
    const auto n = h.vm->note(*h.vm->selection().begin());
    ASSERT_TRUE(n);
    EXPECT_EQ(std::pair(n->start, n->length), *c.added);
    EXPECT_EQ(n->velocity, 15);
  }
}

// Every note inside its pattern and its channel's range, whatever was asked.
void expectValid(const Project& project) {
  // Looks at pattern 0 of each channel. The expectations are non-fatal, so one bad note does not
  // hide the next.
  for (const Channel& channel : project.channels) {
    for (const Note& n : channel.pattern(0).notes) {
      SCOPED_TRACE(::testing::Message() << channel_kind::label(channel.kind) << " note at " << n.start);
      EXPECT_GE(n.start, 0);
      EXPECT_GE(n.length, 1);
      // The end is exclusive: a note at 60 with length 4 ends at 64 and just fits four bars.
      EXPECT_LE(n.start + n.length, project.totalTicks());
      // The range depends on the channel kind: rows 0 to 3 on the noise channel, 36 to 96 on the
      // pulse channel used below.
      EXPECT_TRUE(NoteBounds::of(project, channel.kind).holdsPitch(n.pitch));
    }
  }
}

TEST(ProjectViewModelNoteEditing, OutOfRangeRequestsLeaveAValidSong) {
  constexpr size_t noise = 3;
  // At this size, adding even one tick overflows a signed 64-bit value, so limits have to be
  // checked before start and length are summed. Its negation is still representable.
  constexpr int64_t huge = std::numeric_limits<int64_t>::max();
  struct Case {
    const char* name;
    size_t channel;
    std::function<void(ProjectViewModel&)> ask;
    bool undoStep;
    std::function<void(const ProjectViewModel&)> check;  // empty: nothing changed
  };
  const auto lastAdded = [](int64_t pitch, int64_t start, int64_t length) {
    // Captured by copy because the returned check runs long after this factory has returned.
    return [=](const ProjectViewModel& vm) {
      const Note& n = vm.editedNotes().back();
      EXPECT_EQ(std::tie(n.pitch, n.start, n.length), std::tuple(pitch, start, length));
    };
  };
  const auto noteBIs = [](int64_t pitch, int64_t start, int64_t length) {
    return [=](const ProjectViewModel& vm) {
      const auto n = vm.note(noteB.id);
      ASSERT_TRUE(n);
      EXPECT_EQ(std::tie(n->pitch, n->start, n->length), std::tuple(pitch, start, length));
    };
  };
  const auto move = [](std::optional<int64_t> pitch, std::optional<int64_t> start, std::optional<int64_t> length) {
    // Sends a single update to B, with empty optionals for the values to keep. An edit clamps what
    // is out of range, whereas addNote refuses a bad pitch or a start past the end.
    return [=](ProjectViewModel& vm) { vm.beginEdit().updateNote(noteB.id, pitch, start, length); };
  };
  // With 64 ticks and B of length 4, a start of 70 becomes 64 - 4 = 60, so moving never shortens
  // the note. A length of 100 from tick 16 becomes 64 - 16 = 48, so stretching never moves it.
  const std::vector<Case> cases{
      {"a pitch below a pulse channel's range is refused", 0, [](auto& vm) { vm.addNote(20, 0); }, false, {}},
      {"a pitch above it is refused", 0, [](auto& vm) { vm.addNote(97, 0); }, false, {}},
      {"a start before the pattern lands on its first cell", 0, [](auto& vm) { vm.addNote(60, -5); }, true,
       lastAdded(60, 0, 1)},
      {"a start past the pattern is refused", 0, [](auto& vm) { vm.addNote(60, huge); }, false, {}},
      {"a drum row that does not exist is refused", noise, [](auto& vm) { vm.addNote(4, 0); }, false, {}},
      {"a melodic pitch on the noise channel is refused", noise, [](auto& vm) { vm.addNote(60, 0); }, false, {}},
      {"the last drum row is taken", noise, [](auto& vm) { vm.addNote(3, 8); }, true, lastAdded(3, 8, 1)},
      {"a negative start is clamped, the length kept", 0, move(std::nullopt, -3, std::nullopt), true,
       noteBIs(62, 0, 4)},
      {"a zero length becomes one tick", 0, move(std::nullopt, std::nullopt, 0), true, noteBIs(62, 16, 1)},
      {"a negative length becomes one tick", 0, move(std::nullopt, std::nullopt, -8), true, noteBIs(62, 16, 1)},
      {"a start past the end keeps the note whole at the end", 0, move(std::nullopt, 70, std::nullopt), true,
       noteBIs(62, 60, 4)},
      {"a length past the end stops at the end", 0, move(std::nullopt, std::nullopt, 100), true,
       noteBIs(62, 16, 48)},
      {"a pitch above the range is clamped", 0, move(200, std::nullopt, std::nullopt), true, noteBIs(96, 16, 4)},
      {"a pitch below the range is clamped", 0, move(-200, std::nullopt, std::nullopt), true, noteBIs(36, 16, 4)},
      {"extreme start and length together", 0, move(std::nullopt, -huge, huge), true, noteBIs(62, 0, 64)},
      {"a drum pitch out of range on the noise channel is clamped", noise,
       [](auto& vm) {
         vm.addNote(2, 0);
         // Taken right after the add, while the new note is the sole selection. Row -1 is then
         // clamped to row 0.
         const Uuid id = *vm.selection().begin();
         vm.beginEdit().updateNote(id, -1, std::nullopt, std::nullopt);
       },
       true, lastAdded(0, 0, 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ViewModelHarness h(startingSong());
    auto& vm = *h.vm;
    // Done before the snapshot. Choosing a channel adds no undo step, which the canUndo() check
    // below relies on for the refused cases.
    vm.setSelectedChannelIndex(c.channel);
    const Project before = vm.project();
    c.ask(vm);
    expectValid(vm.project());
    // The history starts empty, so this tells whether anything was recorded, not how many steps;
    // the noise case that adds and then edits passes as well.
    EXPECT_EQ(vm.canUndo(), c.undoStep);
    if (c.check) {
      c.check(vm);
    } else {
      EXPECT_EQ(vm.project(), before);
    }
  }
}

TEST(ProjectViewModelNoteEditing, WorksOnTheSelectedChannelOnly) {
  ViewModelHarness h(startingSong());
  auto& vm = *h.vm;
  vm.setSelectedChannelIndex(1);
  // A lookup covers the edited channel alone, so A is not found although it exists in channel 0.
  EXPECT_FALSE(vm.note(noteA.id));
  EXPECT_EQ(vm.note(otherChannelNote.id), otherChannelNote);
  // A's identifier is real, but the edit belongs to channel 1; it must be ignored rather than
  // reach across channels.
  vm.beginEdit().updateNote(noteA.id, 90, 9, 9);
  EXPECT_EQ(vm.project().channels[0].pattern(0).notes[0], noteA);
  vm.addNote(50, 0);
  EXPECT_EQ(vm.project().channels[1].pattern(0).notes.size(), 2u);
  EXPECT_EQ(vm.project().channels[0].pattern(0).notes.size(), 2u);
}

TEST(ProjectViewModelNoteEditing, AddThenUndoLeavesNoNoteAndNoSelection) {
  ViewModelHarness h;
  h.vm->addNote(60, 3);
  h.vm->undo();
  EXPECT_TRUE(h.vm->editedNotes().empty());
  EXPECT_TRUE(h.vm->selection().empty());
}

// Slot 0 of the wave channel is empty: the first note placed there gets a
// pattern of its own; the pattern another slot plays is not touched.
TEST(ProjectViewModelNoteEditing, TheFirstNoteInAnEmptyCellMakesItAPattern) {
  Project song;
  song.channels[2].notesToEdit(0) = {Note{.pitch = 50, .start = 0, .length = 2}};
  // The first slot has no pattern for channel 2, while pattern 0 of that channel already holds a
  // note, so reusing number 0 would mix the new note into it.
  song.order = {Slot{{0, 0, std::nullopt, 0}}, Slot{}};
  ViewModelHarness h(song);
  auto& vm = *h.vm;
  vm.setSelectedChannelIndex(2);
  EXPECT_TRUE(vm.editedNotes().empty());
  vm.addNote(60, 4);
  ASSERT_EQ(vm.editedNotes().size(), 1u);
  // The new pattern takes the next free number, 1, and the slot is pointed at it.
  EXPECT_EQ(vm.project().order[0].cells[2], 1);
  EXPECT_EQ(vm.project().channels[2].pattern(1).name, "B");
  EXPECT_EQ(vm.project().channels[2].pattern(0), song.channels[2].pattern(0));
  vm.undo();
  // Undo has to remove both the new pattern and the slot's reference to it; comparing the whole
  // song checks the two together.
  EXPECT_EQ(vm.project(), song);
}

TEST(ProjectViewModelNoteEditing, ADragIsOneUndoStep) {
  ViewModelHarness h(startingSong());
  auto& vm = *h.vm;
  vm.setSelection({noteA.id});
  auto edit = vm.beginEdit();
  // Eight updates, each with a new start, go through one open edit. The first one saves the state
  // for undo and the rest must join it, or undoing a drag would go back one tick at a time.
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
  // Growing from 4 to 8 bars removes no notes and asks nothing, so the lost identifier comes from
  // pruning against the edited channel alone.
  vm.setBars(8);
  EXPECT_EQ(vm.selection(), Selection{noteA.id});
}

TEST(ProjectViewModelSettings, ShrinkingBarsDropsAndCutsNotesAndUndoBringsThemBack) {
  Project song;
  song.bars = 8;
  // No identifiers are given, but default ones have to differ: the selection is expected to count
  // four notes.
  const Note inside{.pitch = 60, .start = 10, .length = 4};
  // Covers ticks 60 to 70, across the new end at 64, so it is cut to 64 - 60 = 4 instead of being
  // removed.
  const Note crossing{.pitch = 62, .start = 60, .length = 10};
  // Starts exactly on the new end, the first position that is dropped.
  const Note after{.pitch = 64, .start = 64, .length = 2};
  const Note late{.pitch = 65, .start = 100, .length = 4};
  song.channels[0].notesToEdit(0) = {inside, crossing, after, late};
  song.channels[3].notesToEdit(0) = {Note{.pitch = 1, .start = 70, .length = 1}};
  ViewModelHarness h(song);
  auto& vm = *h.vm;
  // Selects the four notes of channel 0; the one on channel 3 stays out, which the later count of
  // 4 relies on.
  vm.selectAll();

  // Answers in the order they are used: the first attempt is declined, the second confirmed.
  h.dialogs->confirmAnswers = {false, true};
  vm.setBars(4);
  ASSERT_EQ(h.dialogs->confirmations.size(), 1u);
  // The three are the notes at 64 and 100 plus the one at 70 on channel 3, so the count spans
  // channels.
  EXPECT_EQ(h.dialogs->confirmations[0].message, "Remove 3 notes after bar 4?") << "the one cut short stays";
  EXPECT_EQ(h.dialogs->confirmations[0].action, "Remove");
  EXPECT_EQ(vm.project(), song) << "cancelled";
  EXPECT_FALSE(vm.canUndo());
  EXPECT_EQ(vm.selection().size(), 4u);
  vm.setBars(4);
  // Read out before the undo below replaces the song; later checks ask the view model again
  // instead of reusing this reference.
  const auto& notes = vm.project().channels[0].pattern(0).notes;
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0], inside);
  EXPECT_EQ(notes[1].id, crossing.id);
  EXPECT_EQ(notes[1].length, 4);
  EXPECT_TRUE(vm.project().channels[3].pattern(0).notes.empty());
  EXPECT_EQ(vm.selection(), (Selection{inside.id, crossing.id}));

  vm.undo();
  EXPECT_EQ(vm.project(), song);
  vm.redo();
  EXPECT_EQ(vm.project().bars, 4);
  vm.setBars(8);
  EXPECT_EQ(vm.project().channels[0].pattern(0).notes.size(), 2u) << "growing again does not bring notes back";
  // The two are the declined and the confirmed attempt. Undo, redo and growing add no question.
  EXPECT_EQ(h.dialogs->confirmations.size(), 2u) << "nothing to ask when nothing goes";
}

TEST(ProjectViewModelSettings, TogglesTwiceAreTwoUndoSteps) {
  ViewModelHarness h;
  auto& vm = *h.vm;
  vm.toggleMute(1);
  vm.toggleMute(1);
  vm.toggleLoop();
  vm.toggleLoop();
  // The song is back at its defaults after each pair of toggles, yet the history must not merge or
  // cancel them: four calls, four steps.
  EXPECT_EQ(vm.project(), Project());
  EXPECT_EQ(vm.undoStack().size(), 4u);
}

}  // namespace
}  // namespace varkoon
