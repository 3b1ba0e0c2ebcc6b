#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <tuple>

#include "document/NotesDocument.hpp"
#include "viewmodel/ProjectViewModel.hpp"
#include "viewmodel/support/LivePlayer.hpp"
#include "viewmodel/support/SignalRecorder.hpp"
#include "viewmodel/support/ViewModelHarness.hpp"

namespace varkoon {
namespace {

using testkit::SignalRecorder;
using testkit::ViewModelHarness;
using Names = std::vector<std::string>;
using Shape = std::tuple<int64_t, int64_t, int64_t>;  // pitch, start, length
using Shapes = std::vector<Shape>;

// Four bars. Pulse 1: a b c near the start, g low, e and d at
// the end. Noise: kick, hat, noise.
Project riff(GridDivision grid = GridDivision::sixteenth) {
  // Each call builds a new project, so tests can add notes to theirs without affecting one
  // another.
  Project p;
  p.grid = grid;
  const auto note = [](int64_t pitch, int64_t start, int64_t length) {
    return Note{.pitch = pitch, .start = start, .length = length};
  };
  // The order here fixes the indices that the enum and the expected shapes rely on. The last note
  // covers ticks 60 to 64 and so touches the end of the pattern: moving it right by even one tick
  // must fail, and a note placed at 64 has no room.
  p.channels[0].notesToEdit(0) = {note(60, 0, 4),  note(64, 4, 2),   note(67, 8, 4),
                         note(40, 16, 2), note(70, 48, 10), note(72, 60, 4)};
  // On the drum channel the pitch is a row number. Row 1 is left empty, so hat can move up from 2
  // to 1 while noise moves from 3 to 2.
  p.channels[3].notesToEdit(0) = {note(0, 0, 1), note(2, 4, 1), note(3, 8, 1)};
  return p;
}
// Indices into the pulse channel's notes, in the order riff() adds them. They are unscoped so that
// they convert to size_t inside the case lists.
enum { a, b, c, g, e, d };
// These are indices as well, not pitches: hat is index 1 but has pitch 2, and noise is index 2
// with pitch 3.
enum { kick, hat, noise };

// The same notes as riff() puts on channel 0, in the same order. A change to one must be made in
// the other, or every row built on it compares against the wrong starting point.
const Shapes riffShapes{{60, 0, 4}, {64, 4, 2}, {67, 8, 4}, {40, 16, 2}, {70, 48, 10}, {72, 60, 4}};
const Shapes drumShapes{{0, 0, 1}, {2, 4, 1}, {3, 8, 1}};

// Replaces whole shapes at the given indices. The list is taken by value, here and in the two
// helpers below, so the shared constants stay as they are. Indices are not range-checked.
Shapes with(Shapes shapes, std::initializer_list<std::pair<size_t, Shape>> changes) {
  for (const auto& [index, shape] : changes) shapes[index] = shape;
  return shapes;
}
// Appends at the end because pasted and duplicated notes are expected after the existing ones,
// whatever their start. With the six riff notes, two added ones therefore have indices 6 and 7.
Shapes plus(Shapes shapes, std::initializer_list<Shape> added) {
  shapes.insert(shapes.end(), added);
  return shapes;
}
// Indices must be in ascending order. Erasing runs from the last to the first, so a removal never
// shifts an index still to be used: for {0, 1}, 1 goes first and 0 still names the same note.
Shapes without(Shapes shapes, std::initializer_list<size_t> removed) {
  for (auto index = std::rbegin(removed); index != std::rend(removed); ++index)
    shapes.erase(shapes.begin() + static_cast<ptrdiff_t>(*index));
  return shapes;
}

// Signal names are listed alphabetically and compared as whole lists, so a missing, extra or
// misplaced name fails the row. This set is for edits that keep the same notes selected, such as a
// nudge; "selection" must then not fire.
const Names edited{"autosaveTask", "hasUnsavedChanges", "notes", "redoStack", "undoStack"};
const Names editedAndSelected{"autosaveTask", "hasUnsavedChanges", "notes",
                              "redoStack",    "selection",         "undoStack"};

// One row of the table: the starting state, the operation and everything expected afterwards. An
// operation that changes nothing is described by unchanged notes, the same selection, undoStep
// false and an empty fired list.
struct GroupCase {
  const char* name;
  size_t channel;
  GridDivision grid;
  std::vector<size_t> selected;                     // indices into the channel's notes
  // Runs before the row's channel and selection are set, so it may change the selection freely.
  // Its signals and undo steps are not counted.
  std::function<void(ProjectViewModel&, testkit::FakeClipboard&)> prepare;  // may be empty
  std::function<void(ProjectViewModel&)> operation;
  Shapes notesAfter;                                // the selected channel's, in order
  std::vector<size_t> selectionAfter;               // indices into notesAfter
  bool undoStep;
  Names fired;
};

// Fills the clipboard through the view model's own copy. The indices refer to the channel being
// edited at the time of the call, and the copied notes are left selected, so a caller that needs
// another selection must set it afterwards.
void copyOf(ProjectViewModel& vm, std::initializer_list<size_t> indices) {
  ProjectViewModel::Selection s;
  for (const size_t i : indices) s.insert(vm.editedNotes()[i].id);
  vm.setSelection(s);
  vm.copy();
}

// Writes the clipboard JSON by hand instead of going through the encoder, so tests can offer
// pitches out of range, too many notes or another kind. Starts are written as given, next to the
// origin. No grid field is included.
std::string clipText(const Shapes& shapes, int64_t origin, const char* kind = "pulse1") {
  std::ostringstream text;
  text << R"({"format":"varkoon-notes","kind":")" << kind << R"(","origin":)" << origin << R"(,"notes":[)";
  for (size_t i = 0; i < shapes.size(); ++i) {
    const auto& [pitch, start, length] = shapes[i];
    text << (i ? "," : "") << R"({"pitch":)" << pitch << R"(,"start":)" << start << R"(,"length":)" << length << "}";
  }
  text << "]}";
  return text.str();
}

// Times are in ticks: a beat is 4 and the pattern ends at 64. Duplicate shifts by the selection's
// span, rounded up to a beat. Notes a and b cover 0 to 6, so the shift is 8 and the copies start
// at 8 and 12. Note e covers 48 to 58, so its copy starts at 60 and is cut from 10 ticks to 4.
// With a and e the span of 58 becomes 60: a's copy lands at 60, e's would start at 108 and is
// dropped.
const std::vector<GroupCase>& groupCases() {
  constexpr auto quarter = GridDivision::quarter;
  constexpr auto sixteenth = GridDivision::sixteenth;
  // Built on the first call and shared afterwards, which makes returning a reference valid. Paste
  // rounds the pointer down to the grid, so 23 on a quarter grid becomes 20, and keeps the
  // distances between notes: c and g pasted at 62 would start at 62 and 70, so c is shortened to 2
  // ticks and g is dropped.
  static const std::vector<GroupCase> cases{
      {"copy", 0, sixteenth, {a, b}, {}, [](auto& vm) { vm.copy(); }, riffShapes, {a, b}, false, {}},
      {"copy with nothing selected", 0, sixteenth, {}, {}, [](auto& vm) { vm.copy(); }, riffShapes, {}, false, {}},
      {"cut", 0, sixteenth, {a, b}, {}, [](auto& vm) { vm.cut(); }, without(riffShapes, {a, b}), {}, true,
       {"autosaveTask", "hasUnsavedChanges", "notes", "redoStack", "selection", "undoStack"}},
      {"cut with nothing selected", 0, sixteenth, {}, {}, [](auto& vm) { vm.cut(); }, riffShapes, {}, false, {}},

      {"paste at the pointer", 0, sixteenth, {c}, [](auto& vm, auto&) { copyOf(vm, {a, b}); },
       [](auto& vm) { vm.paste(20); }, plus(riffShapes, {{60, 20, 4}, {64, 24, 2}}), {6, 7}, true,
       editedAndSelected},
      {"paste at the pointer's grid cell", 0, quarter, {}, [](auto& vm, auto&) { copyOf(vm, {a, b}); },
       [](auto& vm) { vm.paste(23); }, plus(riffShapes, {{60, 20, 4}, {64, 24, 2}}), {6, 7}, true,
       editedAndSelected},
      {"paste off the grid: where they came from", 0, sixteenth, {}, [](auto& vm, auto&) { copyOf(vm, {b, c}); },
       [](auto& vm) { vm.paste(std::nullopt); }, plus(riffShapes, {{64, 4, 2}, {67, 8, 4}}), {6, 7}, true,
       editedAndSelected},
      {"paste at the end drops and shortens", 0, sixteenth, {}, [](auto& vm, auto&) { copyOf(vm, {c, g}); },
       [](auto& vm) { vm.paste(62); }, plus(riffShapes, {{67, 62, 2}}), {6}, true, editedAndSelected},
      {"paste past the end adds nothing", 0, sixteenth, {a}, [](auto& vm, auto&) { copyOf(vm, {c}); },
       [](auto& vm) { vm.paste(64); }, riffShapes, {a}, false, {}},
      {"paste melodic notes onto the drums", 3, sixteenth, {},
       [](auto&, auto& cb) { cb.setForeignText(clipText({{60, 0, 4}, {-5, 2, 1}}, 0)); },
       [](auto& vm) { vm.paste(12); }, plus(drumShapes, {{3, 12, 4}, {0, 14, 1}}), {3, 4}, true,
       editedAndSelected},
      {"paste raises and lowers pitches into range", 0, sixteenth, {},
       [](auto&, auto& cb) { cb.setForeignText(clipText({{20, 0, 1}, {120, 1, 1}}, 0)); },
       [](auto& vm) { vm.paste(32); }, plus(riffShapes, {{36, 32, 1}, {96, 33, 1}}), {6, 7}, true,
       editedAndSelected},
      {"paste of foreign text", 0, sixteenth, {a}, [](auto&, auto& cb) { cb.setForeignText("C4 E4 G4"); },
       [](auto& vm) { vm.paste(0); }, riffShapes, {a}, false, {}},
      {"paste of a malformed document", 0, sixteenth, {a},
       [](auto&, auto& cb) { cb.setForeignText(clipText({{60, 0, 1}}, 0).substr(0, 50)); },
       [](auto& vm) { vm.paste(0); }, riffShapes, {a}, false, {}},
      {"paste of a song document", 0, sixteenth, {a},
       [](auto&, auto& cb) { cb.setForeignText(R"({"channels":[{"kind":"pulse1","notes":[]}]})"); },
       [](auto& vm) { vm.paste(0); }, riffShapes, {a}, false, {}},

      {"duplicate by the span rounded to a beat", 0, sixteenth, {a, b}, {}, [](auto& vm) { vm.duplicate(); },
       plus(riffShapes, {{60, 8, 4}, {64, 12, 2}}), {6, 7}, true, editedAndSelected},
      {"duplicate on a quarter grid", 0, quarter, {a, b}, {}, [](auto& vm) { vm.duplicate(); },
       plus(riffShapes, {{60, 8, 4}, {64, 12, 2}}), {6, 7}, true, editedAndSelected},
      {"duplicate of drums ending off the beat", 3, sixteenth, {kick, hat, noise}, {}, [](auto& vm) { vm.duplicate(); },
       plus(drumShapes, {{0, 12, 1}, {2, 16, 1}, {3, 20, 1}}), {3, 4, 5}, true, editedAndSelected},
      {"duplicate shortens at the end", 0, sixteenth, {e}, {}, [](auto& vm) { vm.duplicate(); },
       plus(riffShapes, {{70, 60, 4}}), {6}, true, editedAndSelected},
      {"duplicate drops what begins past the end", 0, sixteenth, {a, e}, {}, [](auto& vm) { vm.duplicate(); },
       plus(riffShapes, {{60, 60, 4}}), {6}, true, editedAndSelected},
      {"duplicate where nothing fits", 0, sixteenth, {b, d}, {}, [](auto& vm) { vm.duplicate(); }, riffShapes, {b, d},
       false, {}},
      {"duplicate keeps the spacing", 0, quarter, {c, g}, {}, [](auto& vm) { vm.duplicate(); },
       plus(riffShapes, {{67, 20, 4}, {40, 28, 2}}), {6, 7}, true, editedAndSelected},
      {"duplicate with nothing selected", 0, sixteenth, {}, {}, [](auto& vm) { vm.duplicate(); }, riffShapes, {}, false, {}},

      {"right by a step", 0, sixteenth, {a, b}, {}, [](auto& vm) { vm.nudgeSelection(Nudge::right); },
       with(riffShapes, {{a, {60, 1, 4}}, {b, {64, 5, 2}}}), {a, b}, true, edited},
      {"right by a quarter", 0, quarter, {b}, {}, [](auto& vm) { vm.nudgeSelection(Nudge::right); },
       with(riffShapes, {{b, {64, 8, 2}}}), {b}, true, edited},
      {"left off the grid", 0, sixteenth, {a, b}, {}, [](auto& vm) { vm.nudgeSelection(Nudge::left); }, riffShapes, {a, b},
       false, {}},
      {"right past the end", 0, sixteenth, {c, d}, {}, [](auto& vm) { vm.nudgeSelection(Nudge::right); }, riffShapes,
       {c, d}, false, {}},
      {"up a semitone", 0, sixteenth, {a, c}, {}, [](auto& vm) { vm.nudgeSelection(Nudge::up); },
       with(riffShapes, {{a, {61, 0, 4}}, {c, {68, 8, 4}}}), {a, c}, true, edited},
      {"down an octave", 0, sixteenth, {a, d}, {}, [](auto& vm) { vm.nudgeSelection(Nudge::octaveDown); },
       with(riffShapes, {{a, {48, 0, 4}}, {d, {60, 60, 4}}}), {a, d}, true, edited},
      {"down an octave out of range", 0, sixteenth, {a, g}, {}, [](auto& vm) { vm.nudgeSelection(Nudge::octaveDown); },
       riffShapes, {a, g}, false, {}},
      {"drums: up a row", 3, sixteenth, {hat, noise}, {}, [](auto& vm) { vm.nudgeSelection(Nudge::up); },
       with(drumShapes, {{hat, {1, 4, 1}}, {noise, {2, 8, 1}}}), {hat, noise}, true, edited},
      {"drums: down below the last drum", 3, sixteenth, {hat, noise}, {}, [](auto& vm) { vm.nudgeSelection(Nudge::down); },
       drumShapes, {hat, noise}, false, {}},
      {"drums: up above the kick", 3, sixteenth, {kick}, {}, [](auto& vm) { vm.nudgeSelection(Nudge::up); }, drumShapes,
       {kick}, false, {}},
      {"drums: no octaves", 3, sixteenth, {hat}, {}, [](auto& vm) { vm.nudgeSelection(Nudge::octaveUp); }, drumShapes,
       {hat}, false, {}},
      {"nudge with nothing selected", 0, sixteenth, {}, {}, [](auto& vm) { vm.nudgeSelection(Nudge::right); }, riffShapes,
       {}, false, {}},

      {"a live edit of several notes", 0, sixteenth, {a, b}, {},
       [](auto& vm) {
         auto edit = vm.beginEdit();
         // The second update reads the notes as the first one left them, so the moves add up: a
         // goes from pitch 60 to 61 to 59 and from start 0 to 2 to 5. Both updates must still make
         // a single undo step.
         edit.updateNotes(moved(vm.selectedNotes(), {.ticks = 2, .pitch = 1}));
         edit.updateNotes(moved(vm.selectedNotes(), {.ticks = 3, .pitch = -2}));
       },
       with(riffShapes, {{a, {59, 5, 4}}, {b, {63, 9, 2}}}), {a, b}, true, edited},
  };
  return cases;
}

// Turns indices into the ids that selections are made of. The at() call throws when an operation
// left fewer notes than the row expects, which fails the test instead of reading past the end.
ProjectViewModel::Selection idsOf(const std::vector<Note>& notes, const std::vector<size_t>& indices) {
  ProjectViewModel::Selection ids;
  for (const size_t i : indices) ids.insert(notes.at(i).id);
  return ids;
}

// Drops the ids but keeps the order, so a comparison also fails when the right notes come in the
// wrong order.
Shapes shapesOf(const std::vector<Note>& notes) {
  Shapes shapes;
  for (const Note& n : notes) shapes.emplace_back(n.pitch, n.start, n.length);
  return shapes;
}

TEST(ProjectViewModelGroups, EveryOperationFollowsTheTable) {
  for (const auto& c : groupCases()) {
    SCOPED_TRACE(c.name);
    // Every row gets its own harness, so clipboard, selection and undo history do not carry over
    // from the row before.
    ViewModelHarness h(riff(c.grid));
    auto& vm = *h.vm;
    // Preparation comes before the channel and selection are set, because copyOf leaves its own
    // selection behind, which the row's selection then replaces.
    if (c.prepare) c.prepare(vm, *h.clipboard);
    vm.setSelectedChannelIndex(c.channel);
    vm.setSelection(idsOf(vm.editedNotes(), c.selected));
    // Taken after all the setup, so the comparisons below measure the operation alone.
    const Project before = vm.project();
    const size_t undoBefore = vm.undoStack().size();

    // Created just before the operation, so signals from the setup are not recorded.
    SignalRecorder recorder(vm);
    c.operation(vm);

    const auto& notes = vm.editedNotes();
    EXPECT_EQ(shapesOf(notes), c.notesAfter);
    EXPECT_EQ(vm.selection(), idsOf(notes, c.selectionAfter));
    EXPECT_EQ(recorder.firedNames(), c.fired);
    EXPECT_EQ(vm.undoStack().size(), undoBefore + (c.undoStep ? 1 : 0));
    // An operation on one channel must leave the others exactly as they were.
    for (size_t ch = 0; ch < before.channels.size(); ++ch)
      if (ch != c.channel) {
        EXPECT_EQ(vm.project().channels[ch], before.channels[ch]);
      }
    const auto& earlier = before.channels[c.channel].pattern(0).notes;
    // Compares ids index by index, which works because new notes are appended. After a cut there
    // are fewer notes and the indices no longer line up, so the size condition skips the loop.
    for (size_t i = 0; notes.size() >= earlier.size() && i < earlier.size(); ++i)
      EXPECT_EQ(notes[i].id, earlier[i].id) << "kept notes keep their identity";
    if (c.undoStep) {
      vm.undo();
      EXPECT_EQ(vm.project(), before) << "one undo takes the whole edit back";
    }
  }
}

// Pasting the same clipboard twice at the same place gives 6 + 2 + 2 = 10 notes. The second pair
// must not share an id with the first, or a selection could not tell them apart.
TEST(ProjectViewModelGroups, PastedNotesGetFreshIdentitiesEveryTime) {
  ViewModelHarness h(riff());
  auto& vm = *h.vm;
  copyOf(vm, {a, b});
  vm.paste(20);
  // A copy of the selection, not a reference, since the next paste replaces it.
  const auto first = vm.selection();
  vm.paste(20);
  EXPECT_EQ(vm.editedNotes().size(), 10u);
  EXPECT_EQ(vm.selection().size(), 2u);
  for (const Uuid& id : vm.selection()) EXPECT_FALSE(first.contains(id));
}

TEST(ProjectViewModelGroups, CopyPutsAWholeNotesDocumentOnTheClipboard) {
  ViewModelHarness h(riff());
  auto& vm = *h.vm;
  // The channel must be chosen before copyOf, which looks up hat and noise among the notes being
  // edited.
  vm.setSelectedChannelIndex(3);
  vm.setGrid(GridDivision::eighth);
  copyOf(vm, {hat, noise});
  ASSERT_TRUE(h.clipboard->notes);
  EXPECT_EQ(h.clipboard->plain, h.clipboard->notes) << "the same text for plain-text readers";
  const auto clip = notes_document::decode(*h.clipboard->notes);
  ASSERT_TRUE(clip.ok()) << clip.error();
  EXPECT_EQ(clip.value().kind, ChannelKind::noise);
  EXPECT_EQ(clip.value().grid, GridDivision::eighth);
  // The origin is the start of the earliest copied note, and the notes' starts are relative to it:
  // hat at 4 and noise at 8 become 0 and 4.
  EXPECT_EQ(clip.value().origin, 4);
  EXPECT_EQ(shapesOf(clip.value().notes), (Shapes{{2, 0, 1}, {3, 4, 1}}));
}

// The clipboard's owner may be another program that never answers, so only
// Paste itself reads the contents.
TEST(ProjectViewModelGroups, OnlyPasteReadsTheClipboard) {
  ViewModelHarness h(riff());
  auto& vm = *h.vm;
  EXPECT_TRUE(vm.canPaste()) << "what is there is unknown until it is read";
  h.clipboard->setForeignText("hello");
  copyOf(vm, {a});
  // Replaces what copyOf wrote, with a document whose kind differs from the edited channel's. It
  // must still paste.
  h.clipboard->setForeignText(clipText({{60, 0, 1}}, 0, "wave"));
  EXPECT_TRUE(vm.canPaste());
  EXPECT_EQ(h.clipboard->reads, 0) << "neither a change nor Paste's state reads it";

  vm.paste(std::nullopt);
  EXPECT_EQ(h.clipboard->reads, 1);
  EXPECT_EQ(vm.selection().size(), 1u) << "a notes document in plain text, as another program may leave it";

  const Project before = vm.project();
  h.clipboard->setForeignText("hello");
  vm.paste(0);
  EXPECT_EQ(vm.project(), before) << "text that holds no notes pastes nothing";
  // The one step comes from the successful paste; neither the copy nor the refused text adds to
  // the history.
  EXPECT_EQ(vm.undoStack().size(), 1u);
}

// One note more than the cap is offered. The surplus note is left out and the rest go in as one
// undo step, unlike the song's own limit, where the whole paste is refused.
TEST(ProjectViewModelGroups, PasteTakesAtMostTheCap) {
  ViewModelHarness h(riff());
  auto& vm = *h.vm;
  Shapes many(notes_document::maxNotes + 1, Shape{60, 0, 1});
  h.clipboard->setForeignText(clipText(many, 0));
  vm.paste(0);
  EXPECT_EQ(vm.selection().size(), notes_document::maxNotes);
  EXPECT_EQ(vm.editedNotes().size(), riffShapes.size() + notes_document::maxNotes);
  EXPECT_EQ(vm.undoStack().size(), 1u);
}

// Compared word for word with the alert. The number is part of the text and not taken from
// Project::noteLimit, so a change to the limit has to be made here too.
const std::string songFull = "The song is full: a song holds at most 32768 notes, so no notes were added.";

// A song one paste or duplicate short of the note limit: what would pass it
// is refused whole, with a message, and the song stays as it was.
TEST(ProjectViewModelGroups, PasteDuplicateAndAddStopAtTheSongsNoteLimit) {
  Project nearlyFull = riff();
  // Two free places make three notes one too many and two an exact fit, which tests both sides of
  // the limit.
  const size_t room = 2;
  // The filler goes on channel 1, so channel 0 keeps the riff's notes and indices for the
  // duplicate case.
  auto& filler = nearlyFull.channels[1].notesToEdit(0);
  while (nearlyFull.noteCount() < Project::noteLimit - room) filler.push_back(Note{.pitch = 60, .start = 0, .length = 1});
  const std::vector<std::pair<const char*, std::function<void(ProjectViewModel&, testkit::FakeClipboard&)>>> cases{
      {"paste", [](ProjectViewModel& vm, testkit::FakeClipboard& board) {
         board.setForeignText(clipText({{60, 0, 1}, {62, 0, 1}, {64, 0, 1}}, 0));
         vm.paste(0);
       }},
      {"duplicate", [](ProjectViewModel& vm, testkit::FakeClipboard&) {
         vm.setSelection({vm.editedNotes()[a].id, vm.editedNotes()[b].id,
                          vm.editedNotes()[c].id});
         vm.duplicate();
       }},
      {"add at the limit", [](ProjectViewModel& vm, testkit::FakeClipboard&) {
         // These two notes use up the free places, so the third addNote is the one that must be
         // refused.
         vm.addNote(50, 32);
         vm.addNote(51, 36);
         // Clears any earlier alert, so the message checked after the case can come from nothing
         // but the last addNote.
         vm.setAlertMessage(std::nullopt);
         ASSERT_EQ(vm.project().noteCount(), Project::noteLimit);
         vm.addNote(52, 40);
       }},
  };
  for (const auto& [name, attempt] : cases) {
    SCOPED_TRACE(name);
    ViewModelHarness h(nearlyFull);
    attempt(*h.vm, *h.clipboard);
    // At most, not equal: a refused paste or duplicate leaves two places free, while the add case
    // ends exactly at the limit.
    EXPECT_LE(h.vm->project().noteCount(), Project::noteLimit);
    EXPECT_EQ(h.vm->alertMessage(), songFull);
  }
  ViewModelHarness h(nearlyFull);
  h.clipboard->setForeignText(clipText({{60, 0, 1}, {62, 0, 1}}, 0));
  h.vm->paste(0);
  EXPECT_EQ(h.vm->project().noteCount(), Project::noteLimit) << "what fits is pasted";
  EXPECT_FALSE(h.vm->alertMessage());
}

// The riff in two slots, its first pattern named by both, with the noise
// channel filled up to the note limit.
Project fullSong() {
  Project song = riff();
  // Two default slots name the same pattern, which gives make unique something to separate, and so
  // notes to add.
  song.order = {Slot{}, Slot{}};
  auto& filler = song.channels[3].notesToEdit(0);
  while (song.noteCount() < Project::noteLimit) filler.push_back(Note{.pitch = 0, .start = 0, .length = 1});
  return song;
}

// On a full song each command that would add notes is refused whole, with
// the message, leaving the song and the history as they were; the notes are
// counted as the document writes them, so a command that adds none (a slot
// naming the same patterns, an empty pattern) still goes through.
TEST(ProjectViewModelGroups, EveryCommandThatAddsNotesIsRefusedOnAFullSong) {
  using Player = testkit::LivePlayer;
  struct Case {
    const char* name;
    std::function<void(Player&)> command;
    bool refused;
  };
  // Commands marked true would add at least one note, which is already too many here. The two
  // marked false succeed because they leave the note count as it is.
  const Case cases[] = {
      {"make unique", [](Player& p) { p.vm.songCommand(SongCommand::makeUnique); }, true},
      {"copy a cell by dragging", [](Player& p) { p.vm.placeCell({0, 0}, 1, true); }, true},
      {"paste", [](Player& p) {
         p.h.clipboard->setForeignText(clipText({{60, 0, 1}}, 0));
         p.vm.paste(0);
       }, true},
      {"duplicate", [](Player& p) {
         p.vm.setSelection({p.vm.editedNotes()[a].id, p.vm.editedNotes()[b].id});
         p.vm.duplicate();
       }, true},
      {"add a note", [](Player& p) { p.vm.addNote(50, 32); }, true},
      {"step entry", [](Player& p) {
         p.vm.liveInput().setStepEntry(true);
         p.tap(Player::keyZ);
       }, true},
      {"a take", [](Player& p) {
         p.vm.liveInput().record();
         EXPECT_FALSE(p.vm.liveInput().recording()) << "nothing played into it could be kept";
         EXPECT_FALSE(p.vm.isPlaying());
       }, true},
      {"duplicate slot", [](Player& p) { p.vm.songCommand(SongCommand::duplicateSlot); }, false},
      {"new pattern", [](Player& p) { p.vm.songCommand(SongCommand::newPattern); }, false},
  };
  // Built once, as filling a song to the limit takes many steps, and used both to start each
  // player and to compare with afterwards.
  const Project full = fullSong();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Player player(full);
    c.command(player);
    const ProjectViewModel& vm = player.vm;
    // Holds for accepted commands too: they change the song's order or patterns without adding to
    // the count.
    EXPECT_EQ(vm.project().noteCount(), Project::noteLimit);
    if (c.refused) {
      EXPECT_EQ(vm.project(), full);
      EXPECT_TRUE(vm.undoStack().empty());
      EXPECT_FALSE(vm.hasUnsavedChanges());
      EXPECT_EQ(vm.alertMessage(), songFull);
    } else {
      // Shows that the command really took effect and was not silently ignored.
      EXPECT_EQ(vm.undoStack().size(), 1u);
      EXPECT_FALSE(vm.alertMessage());
    }
  }
}

// With room for two notes, a take of three is refused when it stops.
TEST(ProjectViewModelGroups, ATakePastTheNoteLimitIsRefusedWhole) {
  Project song = fullSong();
  // Shortens the list from the end, where the filler is, so the three drum notes stay and two
  // places become free.
  song.channels[3].notesToEdit(0).resize(song.channels[3].pattern(0).notes.size() - 2);
  testkit::LivePlayer player(song);
  // Recording may start here because there is still room; on a completely full song it is refused
  // at once.
  player.vm.liveInput().record();
  // Each key goes down just before its tick and up two ticks after it, for instance from 3.9 to 6.
  // The next press begins at 7.9, so the take holds three separate notes.
  for (const double tick : {4.0, 8.0, 12.0}) {
    player.playUntil(tick - 0.1);
    player.vm.liveInput().pianoKeyDown(testkit::LivePlayer::keyZ, false);
    player.playUntil(tick + 2);
    player.vm.liveInput().pianoKeyUp(testkit::LivePlayer::keyZ);
  }
  // Stopping ends the take, and three notes do not fit in two places. None of them may be kept,
  // not even the two that would fit.
  player.vm.stop();
  EXPECT_EQ(player.vm.project(), song);
  EXPECT_TRUE(player.vm.undoStack().empty());
  EXPECT_EQ(player.vm.alertMessage(), songFull);
}

TEST(ProjectViewModelGroups, WithoutAClipboardCopyCutAndPasteDoNothing) {
  Project song = riff();
  // Built directly and not through the harness, because the clipboard has to be null while the
  // other services are present.
  ProjectViewModel vm(song, std::nullopt,
                      {.audioDevice = std::make_unique<testkit::FakeAudioDevice>(),
                       .mainLoop = std::make_unique<testkit::ManualMainLoop>(),
                       .dialogs = std::make_unique<testkit::ScriptedDialogs>(),
                       .clipboard = nullptr});
  // Selecting everything gives copy and cut something to work on, so the unchanged song is not
  // just the result of an empty selection.
  vm.selectAll();
  vm.copy();
  EXPECT_FALSE(vm.canPaste());
  vm.paste(0);
  vm.cut();
  EXPECT_EQ(vm.project(), song) << "a cut that cannot copy deletes nothing";
}

}  // namespace
}  // namespace varkoon
