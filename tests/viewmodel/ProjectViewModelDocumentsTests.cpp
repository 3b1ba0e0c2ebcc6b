/*
 * Exercises the life of a song document in the view model: asking before work is lost, saving,
 * opening, background saves and recovery at the next start. Edits go through the model, answers to
 * dialogs are queued beforehand, and a hand-driven clock decides when a delayed save runs. Results
 * are read back from two places, the document the user chose and a separate autosave file. An edit
 * schedules a save for both; flushing or replacing the song writes it early, and the tests decode
 * the files to see which song arrived.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>

#include "files/AtomicWrite.hpp"
#include "files/FileRead.hpp"
#include "document/ProjectStore.hpp"
#include "viewmodel/ProjectViewModel.hpp"
#include "viewmodel/support/SignalRecorder.hpp"
#include "support/TempDir.hpp"
#include "viewmodel/support/ViewModelHarness.hpp"

namespace varkoon {
namespace {

using testkit::SignalRecorder;
using testkit::TempDir;
using testkit::ViewModelHarness;
namespace fs = std::filesystem;

const std::string discardMessageInfo = "Your changes will be lost if you don't save them.";

Project songWithNote() {
  Project p;
  p.channels[0].notesToEdit(0) = {Note{.pitch = 60, .start = 0, .length = 4}};
  return p;
}

// Gives nothing both for a file that cannot be read and for one that cannot be decoded, so
// comparing the result with an expected song simply fails the check.
std::optional<Project> readSong(const fs::path& path) {
  const auto bytes = readWholeFile(path);
  if (!bytes) return std::nullopt;
  auto decoded = project_store::decode(bytes.value());
  if (!decoded) return std::nullopt;
  return std::move(decoded).value();
}

class ProjectViewModelDocuments : public ::testing::Test {
 protected:
  // A document with a file, one unsaved edit, and the background save idle.
  void makeSavedDocumentWithEdit() {
    h.dialogs->saveAnswers.push_back(songPath);
    vm.saveAs();
    vm.setTempo(150);
    // The flush writes the edit and cancels the pending save, but leaves the document marked
    // unsaved. Removing the file afterwards lets a test tell a later write from this one.
    vm.flushAutosave();
    fs::remove(songPath);
  }

  // The order of these members matters: the paths are built from dir and the harness from the
  // paths, and on teardown the harness goes before the folder it writes to. The reference is bound
  // once, so h.vm must not be replaced in tests that use vm.
  TempDir dir;
  fs::path autosavePath = dir / "Autosave.varkoon";
  fs::path songPath = dir / "Song.varkoon";
  ViewModelHarness h{songWithNote(), autosavePath};
  ProjectViewModel& vm = *h.vm;
};

TEST_F(ProjectViewModelDocuments, NewProjectAsksOnlyWhenWorkWouldBeLost) {
  vm.newProject();  // clean
  EXPECT_EQ(h.dialogs->dialogCount(), 0u);
  // The harness song counts as clean even with its note, so the first call asked nothing. By now
  // the song is empty and has no file, and a changed tempo alone is not worth a question.
  vm.setTempo(99);  // an untitled song without notes
  vm.newProject();
  EXPECT_EQ(h.dialogs->dialogCount(), 0u);
  EXPECT_EQ(vm.project(), Project());
}

// The pending save is written first; only when that write fails is the user
// asked, and Save then tries once more.
TEST_F(ProjectViewModelDocuments, DiscardAlertAnswersOnADocumentWithAFile) {
  struct Case {
    DiscardChoice answer;
    bool writable;
    bool asked;
    bool goesOn;
  };
  // With a writable file the pending save succeeds, so the queued cancel is not used and the new
  // song comes. With a folder at the song's path the write fails: save fails a second time and the
  // song stays, discard goes on, cancel stays.
  for (const auto& c : {Case{DiscardChoice::cancel, true, false, true}, Case{DiscardChoice::save, false, true, false},
                        Case{DiscardChoice::discard, false, true, true},
                        Case{DiscardChoice::cancel, false, true, false}}) {
    SCOPED_TRACE(::testing::Message() << static_cast<int>(c.answer) << (c.writable ? " writable" : " a folder in the way"));
    ViewModelHarness local{songWithNote(), autosavePath};
    auto& doc = *local.vm;
    local.dialogs->saveAnswers.push_back(songPath);
    doc.saveAs();
    doc.setTempo(150);
    fs::remove(songPath);
    if (!c.writable) fs::create_directory(songPath);
    const Project edited = doc.project();
    local.dialogs->discardAnswers.push_back(c.answer);

    doc.newProject();

    ASSERT_EQ(local.dialogs->discardQuestions.size(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_EQ(local.dialogs->discardQuestions[0].message, "Save changes to Song?");
      EXPECT_EQ(local.dialogs->discardQuestions[0].informativeText, discardMessageInfo);
    }
    EXPECT_EQ(readSong(songPath) == edited, c.writable);
    // Clears the file or the folder, so that saveAs in the next round can write to the path again.
    fs::remove_all(songPath);
    if (c.goesOn) {
      EXPECT_EQ(doc.project(), Project());
      EXPECT_FALSE(doc.fileURL());
      EXPECT_FALSE(doc.hasUnsavedChanges());
      EXPECT_FALSE(doc.canUndo());
      EXPECT_EQ(readSong(autosavePath), Project()) << "a new song is written to the autosave file";
    } else {
      EXPECT_EQ(doc.project(), edited);
      EXPECT_EQ(doc.fileURL(), songPath);
      EXPECT_TRUE(doc.hasUnsavedChanges());
      EXPECT_TRUE(doc.canUndo());
    }
  }
}

TEST_F(ProjectViewModelDocuments, SaveInTheAlertOnAnUntitledSongOffersTheSavePanel) {
  vm.setTempo(150);
  struct Case {
    const char* name;
    void (*operation)(ProjectViewModel&);
  };
  for (const auto& c : {Case{"new", [](ProjectViewModel& m) { m.newProject(); }},
                        Case{"open", [](ProjectViewModel& m) { m.open(); }}}) {
    SCOPED_TRACE(c.name);
    h.dialogs->saveRequests.clear();
    h.dialogs->discardAnswers.push_back(DiscardChoice::save);
    c.operation(vm);  // the save panel is cancelled
    // Choosing save without getting a path counts as backing out: the operation stops, so open
    // does not reach its own panel and the song stays unsaved.
    ASSERT_EQ(h.dialogs->saveRequests.size(), 1u);
    EXPECT_EQ(h.dialogs->saveRequests[0].proposedName, "Untitled.varkoon");
    EXPECT_EQ(h.dialogs->saveRequests[0].type, SaveType::project);
    EXPECT_TRUE(h.dialogs->openRequests.empty());
    EXPECT_EQ(vm.project().tempo, 150);
    EXPECT_TRUE(vm.hasUnsavedChanges());
  }
  EXPECT_EQ(h.dialogs->discardQuestions.back().message, "Save changes to Untitled?");
}

TEST_F(ProjectViewModelDocuments, FailedOpenLeavesSongFileAndHistoryAlone) {
  makeSavedDocumentWithEdit();
  const Project before = vm.project();
  // atomicWrite gives an error when it fails, so a false result means the file was written.
  ASSERT_FALSE(atomicWrite(dir / "bad.varkoon", R"({"grid": 3})"));
  for (const auto& bad : {dir / "bad.varkoon", dir / "missing.varkoon"}) {
    SCOPED_TRACE(bad.string());
    // Without this, the first round's message could satisfy the second round's check.
    vm.setAlertMessage(std::nullopt);
    vm.open(bad);
    ASSERT_TRUE(vm.alertMessage());
    EXPECT_TRUE(vm.alertMessage()->starts_with("Could not open that project: "));
    EXPECT_GT(vm.alertMessage()->size(), std::string("Could not open that project: ").size());
    EXPECT_EQ(vm.project(), before);
    EXPECT_EQ(vm.fileURL(), songPath);
    EXPECT_EQ(vm.undoStack().size(), 1u);
    EXPECT_TRUE(vm.hasUnsavedChanges());
  }
}

TEST_F(ProjectViewModelDocuments, OpenReplacesTheDocumentAndKeepsTheChannel) {
  Project other = songWithNote();
  other.tempo = 77;
  ASSERT_FALSE(atomicWrite(dir / "Other.varkoon", project_store::encode(other)));
  // Sets up what opening has to clear, namely a note, history and playback, and the channel choice
  // that has to survive. The document is untitled and holds notes, so open asks first, and the
  // queued discard lets it go on to the open panel.
  vm.setSelectedChannelIndex(3);
  vm.addNote(1, 0);
  vm.play();
  h.dialogs->discardAnswers.push_back(DiscardChoice::discard);
  h.dialogs->openAnswers.push_back(dir / "Other.varkoon");

  vm.open();

  ASSERT_EQ(h.dialogs->openRequests.size(), 1u);
  ASSERT_EQ(h.dialogs->openRequests[0].size(), 3u);
  EXPECT_EQ(h.dialogs->openRequests[0][0].pattern, "*.varkoon");
  EXPECT_EQ(h.dialogs->openRequests[0][1].pattern, "*.json");
  EXPECT_EQ(vm.project(), other);
  EXPECT_EQ(vm.fileURL(), dir / "Other.varkoon");
  EXPECT_EQ(vm.documentName(), "Other");
  EXPECT_EQ(vm.selectedChannelIndex(), 3);
  EXPECT_TRUE(vm.selection().empty());
  EXPECT_FALSE(vm.canUndo());
  EXPECT_FALSE(vm.hasUnsavedChanges());
  EXPECT_FALSE(vm.isPlaying());
  EXPECT_FALSE(vm.alertMessage());
}

TEST_F(ProjectViewModelDocuments, ReplacingTheSongDropsItsPendingSaveAndAutosavesTheNewOne) {
  Project other = songWithNote();
  other.tempo = 77;
  ASSERT_FALSE(atomicWrite(dir / "Other.varkoon", project_store::encode(other)));
  struct Case {
    const char* name;
    std::function<void(ProjectViewModel&)> replace;
    Project expected;
  };
  const std::vector<Case> cases{
      {"newProject", [](ProjectViewModel& m) { m.newProject(); }, Project()},
      {"openAfterAsking", [&](ProjectViewModel& m) { m.openAfterAsking(dir / "Other.varkoon"); }, other},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ViewModelHarness local{songWithNote(), autosavePath};
    auto& doc = *local.vm;
    local.dialogs->saveAnswers.push_back(songPath);
    doc.saveAs();
    doc.setTempo(150);  // its background save is now pending
    const Project edited = doc.project();

    c.replace(doc);
    EXPECT_EQ(readSong(songPath), edited) << "the pending save is written first";
    EXPECT_EQ(readSong(autosavePath), c.expected) << "written at once";
    // One second is beyond the 0.8 s autosave delay. If the old song's save were still scheduled,
    // it would now overwrite the new song in the autosave file.
    local.clock->advance(1.0);

    EXPECT_EQ(doc.project(), c.expected);
    EXPECT_EQ(readSong(autosavePath), c.expected) << "the old song's save never lands";
    EXPECT_EQ(local.dialogs->discardQuestions.size(), 0u);
    EXPECT_FALSE(doc.hasUnsavedChanges());
  }
}

TEST_F(ProjectViewModelDocuments, SaveWritesTheFileOrAsksForOne) {
  vm.setTempo(150);
  vm.save();  // untitled: the panel is cancelled
  EXPECT_EQ(h.dialogs->saveRequests.size(), 1u);
  EXPECT_TRUE(vm.hasUnsavedChanges());

  h.dialogs->saveAnswers.push_back(songPath);
  vm.save();
  EXPECT_EQ(readSong(songPath), vm.project());
  EXPECT_EQ(vm.fileURL(), songPath);
  EXPECT_FALSE(vm.hasUnsavedChanges());

  vm.setTempo(160);
  vm.save();  // has a file: no panel
  EXPECT_EQ(h.dialogs->saveRequests.size(), 2u);
  EXPECT_EQ(readSong(songPath)->tempo, 160);
}

TEST_F(ProjectViewModelDocuments, FailedSaveReportsAndChangesNothing) {
  // A plain file where the path needs a folder makes the write fail without depending on
  // permissions.
  ASSERT_FALSE(atomicWrite(dir / "plainfile", "x"));
  vm.setTempo(150);
  h.dialogs->saveAnswers.push_back(dir / "plainfile" / "Song.varkoon");
  vm.saveAs();
  ASSERT_TRUE(vm.alertMessage());
  EXPECT_TRUE(vm.alertMessage()->starts_with("Could not save: "));
  EXPECT_FALSE(vm.fileURL());
  EXPECT_TRUE(vm.hasUnsavedChanges());
}

TEST_F(ProjectViewModelDocuments, ABurstOfEditsIsSavedOnceAfterTheLastEdit) {
  const size_t before = h.clock->pendingCount();  // the idle device's close
  vm.setTempo(130);
  h.clock->advance(0.5);
  vm.setTempo(140);
  // The second edit, at 0.5, moves the due time from 0.8 to 1.3. This step reaches 1.29, past the
  // first due time, and the last 0.01 lands on the second.
  h.clock->advance(0.79);
  EXPECT_FALSE(fs::exists(autosavePath)) << "the first edit's save was replaced";
  EXPECT_EQ(h.clock->pendingCount(), before + 2) << "the quiet moment and the maximum wait";
  h.clock->advance(0.01);
  EXPECT_EQ(readSong(autosavePath), vm.project());
  EXPECT_TRUE(vm.hasUnsavedChanges()) << "an untitled song stays unsaved";
}

TEST_F(ProjectViewModelDocuments, BackgroundSaveWritesTheDocumentAndMarksItSaved) {
  h.dialogs->saveAnswers.push_back(songPath);
  vm.saveAs();
  vm.setTempo(150);
  h.clock->advance(0.8);
  EXPECT_EQ(readSong(songPath)->tempo, 150);
  EXPECT_EQ(readSong(autosavePath)->tempo, 150);
  EXPECT_FALSE(vm.hasUnsavedChanges());
}

TEST_F(ProjectViewModelDocuments, FailedBackgroundWriteKeepsTheUnsavedMarkAndSaysSo) {
  const fs::path folder = dir / "folder";
  fs::create_directory(folder);
  h.dialogs->saveAnswers.push_back(folder / "Song.varkoon");
  vm.saveAs();
  // Just the document's folder gives way to a plain file, so the document's write fails while the
  // autosave file, which lies outside it, can still be written.
  fs::remove_all(folder);
  ASSERT_FALSE(atomicWrite(folder, "now a plain file"));
  vm.setTempo(150);
  h.clock->advance(0.8);
  EXPECT_TRUE(vm.hasUnsavedChanges());
  ASSERT_TRUE(vm.alertMessage());
  EXPECT_TRUE(vm.alertMessage()->starts_with("The background save failed: ")) << *vm.alertMessage();
  EXPECT_EQ(readSong(autosavePath)->tempo, 150) << "the autosave file is still written";
}

TEST_F(ProjectViewModelDocuments, PendingSaveWritesItsCopyToTheOldFileAfterSaveAs) {
  h.dialogs->saveAnswers.push_back(songPath);
  vm.saveAs();
  vm.setTempo(150);
  const Project scheduled = vm.project();
  h.dialogs->saveAnswers.push_back(dir / "Renamed.varkoon");
  vm.saveAs();
  h.clock->advance(0.8);
  // The first saveAs wrote songPath before the tempo changed, so finding the new tempo there shows
  // that the pending save kept both its copy of the song and the path it was scheduled for.
  EXPECT_EQ(readSong(songPath), scheduled);
  EXPECT_EQ(readSong(dir / "Renamed.varkoon"), scheduled);
  EXPECT_EQ(vm.fileURL(), dir / "Renamed.varkoon");
}

TEST_F(ProjectViewModelDocuments, FlushWritesBothFilesAtOnceAndCancelsThePendingSave) {
  makeSavedDocumentWithEdit();
  vm.setTempo(170);
  // Attached after the edit, so the edit's own signals are not counted and an empty list means
  // that the flush itself raised none.
  SignalRecorder recorder(vm);
  vm.flushAutosave();
  EXPECT_EQ(readSong(songPath)->tempo, 170);
  EXPECT_EQ(readSong(autosavePath)->tempo, 170);
  EXPECT_TRUE(vm.hasUnsavedChanges());
  EXPECT_TRUE(recorder.firedNames().empty());

  fs::remove(songPath);
  fs::remove(autosavePath);
  // Both files are gone and the delay runs out here, so a save that was still scheduled would
  // bring them back.
  h.clock->advance(1.0);
  EXPECT_FALSE(fs::exists(songPath)) << "the cancelled save writes nothing";
  EXPECT_FALSE(fs::exists(autosavePath));
  EXPECT_TRUE(vm.hasUnsavedChanges());
}

// What a restart makes of the autosave file and of the document it belongs to.
// Every way another song takes the current one's place leaves the same
// state behind: the new song's first slot on show, nothing selected, no
// history, nothing playing, and the roll told that everything changed.
TEST(ProjectViewModelReplacement, EveryWayAnotherSongArrivesResetsTheSameState) {
  const TempDir dir;
  Project incoming;
  incoming.order = {Slot{}, Slot{}};
  incoming.channels[2].notesToEdit(0) = {Note{.pitch = 50, .start = 8, .length = 4}};
  const fs::path other = dir / "Other.varkoon";
  ASSERT_FALSE(atomicWrite(other, project_store::encode(incoming)));
  struct Case {
    const char* name;
    std::function<void(ViewModelHarness& h)> replace;
    bool unsaved;
  };
  const Case cases[] = {
      {"new",
       [](ViewModelHarness& h) {
         h.dialogs->discardAnswers.push_back(DiscardChoice::discard);
         h.vm->newProject();
       },
       false},
      {"open", [&](ViewModelHarness& h) { h.vm->open(other); }, false},
      {"import",
       [&](ViewModelHarness& h) {
         h.dialogs->discardAnswers.push_back(DiscardChoice::discard);
         h.vm->newProjectFrom(incoming);
       },
       true},
      {"recovery at the next start",
       [&](ViewModelHarness& h) {
         h.vm->newProjectFrom(incoming);  // the song the autosave file then holds
         h.vm->flushAutosave();
         // The right-hand side of the next assignment is built first, so without this reset two
         // view models would be open on the same autosave file.
         h.vm.reset();
         h = ViewModelHarness(std::nullopt, dir / "Autosave.varkoon");
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViewModelHarness h(songWithNote(), dir / "Autosave.varkoon");
    ProjectViewModel& busy = *h.vm;
    // These calls give the replacement something to reset: a slot other than the first, history, a
    // selection, step entry and playback. Without that state the checks further down could pass on
    // a view model that resets nothing.
    busy.songCommand(SongCommand::duplicateSlot);  // the second slot selected
    busy.selectAll();
    busy.liveInput().setStepEntry(true);
    busy.play();
    ASSERT_TRUE(busy.isPlaying() && !busy.selection().empty() && busy.canUndo());

    c.replace(h);
    // Looked up again because the recovery case destroys the first view model; busy must not be
    // used past this point.
    const ProjectViewModel& vm = *h.vm;
    const Project& song = vm.project();
    EXPECT_EQ(vm.songEditor().slot(), 0u);
    // A cell may have no pattern, and then the editor has to show no notes.
    const Pattern* firstCell = song.cellPattern(0, vm.selectedCell().channel);
    EXPECT_EQ(vm.editedNotes(), firstCell ? firstCell->notes : std::vector<Note>{});
    EXPECT_TRUE(vm.noteChange().everything);
    EXPECT_TRUE(vm.selection().empty());
    EXPECT_FALSE(vm.canUndo() || vm.canRedo());
    EXPECT_FALSE(vm.isPlaying());
    EXPECT_EQ(vm.hasUnsavedChanges(), c.unsaved);
    EXPECT_EQ(vm.liveInput().steps().cell(), vm.selectedCell());
    EXPECT_EQ(vm.liveInput().stepCursor(), 0);
  }
}

// An imported song opens where its music is: the first slot with notes, on
// the channel shown when it plays there.
TEST(ProjectViewModelImport, TheEditorShowsTheFirstSlotThatHoldsNotes) {
  // Builds three slots with four empty cells each, then puts one note in each listed cell. Asking
  // for the notes to edit gives an empty cell its pattern.
  const auto song = [](std::vector<Cell> filled) {
    Project p;
    p.order.assign(3, Slot{.cells = {std::nullopt, std::nullopt, std::nullopt, std::nullopt}});
    for (const Cell cell : filled) p.notesToEdit(cell.slot, cell.channel).push_back(Note{.pitch = 60});
    return p;
  };
  // The slot decides first and the channel second. With channel 3 shown and notes at {1, 0}, {1,
  // 3} and {0, 2}, slot 0 wins although channel 3 plays in slot 1. Within the slot the shown
  // channel is taken if it has notes; if not, channel 1 comes before channel 3. With no notes at
  // all the result is slot 0 on the shown channel.
  const struct {
    const char* name;
    int64_t shownChannel;
    std::vector<Cell> filled;
    Cell shown;
  } cases[] = {
      {"another channel's notes", 0, {{2, 1}, {2, 3}}, {2, 1}},
      {"an earlier slot on another channel comes first", 3, {{1, 0}, {1, 3}, {0, 2}}, {0, 2}},
      {"the shown channel keeps its slot", 1, {{1, 0}, {1, 1}}, {1, 1}},
      {"no notes at all", 2, {}, {0, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ViewModelHarness h;
    h.vm->setSelectedChannelIndex(c.shownChannel);
    h.vm->newProjectFrom(song(c.filled));
    EXPECT_EQ(h.vm->selectedCell(), c.shown);
    EXPECT_TRUE(h.vm->undoStack().empty());
  }
}

TEST(ProjectViewModelRestart, RestoresTheSongItsDocumentAndWhetherItIsSaved) {
  struct Case {
    const char* name;
    std::function<void(ProjectViewModel& vm, const fs::path& song)> before;  // then a flush and a restart
    bool titled;
    bool unsaved;
    // After the quit: a kill between the autosave file's write and the document's.
    bool documentWriteLost = false;
  };
  const auto saveAs = [](ProjectViewModel& vm, testkit::ScriptedDialogs& dialogs, const fs::path& song) {
    dialogs.saveAnswers.push_back(song);
    vm.saveAs();
  };
  // The cases are built once, before a harness exists, so their lambdas read this pointer when
  // they are called. The loop points it at the current harness before each use.
  testkit::ScriptedDialogs* dialogs = nullptr;
  const std::vector<Case> cases{
      {"untitled with notes", [](ProjectViewModel&, const fs::path&) {}, false, true},
      {"untitled and empty", [](ProjectViewModel& vm, const fs::path&) { vm.newProject(); }, false, false},
      {"a saved document", [&](ProjectViewModel& vm, const fs::path& song) { saveAs(vm, *dialogs, song); }, true,
       false},
      {"a document whose last write was lost",
       [&](ProjectViewModel& vm, const fs::path& song) {
         saveAs(vm, *dialogs, song);
         vm.setTempo(150);
       },
       true, true, true},
      {"a document since removed",
       [&](ProjectViewModel& vm, const fs::path& song) {
         saveAs(vm, *dialogs, song);
         fs::remove(song);
       },
       false, true},
      {"a document, then a new song with notes",
       [&](ProjectViewModel& vm, const fs::path& song) {
         saveAs(vm, *dialogs, song);
         vm.newProject();
         vm.addNote(60, 0);
       },
       false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    const auto autosave = dir / "Autosave.varkoon";
    const auto song = dir / "Song.varkoon";
    Project flushed;
    {
      // This view model is gone at the end of the block, as after a quit, before the second one
      // reads the same files.
      ViewModelHarness first{songWithNote(), autosave};
      dialogs = first.dialogs;
      c.before(*first.vm, song);
      first.vm->flushAutosave();
      flushed = first.vm->project();
    }
    if (c.documentWriteLost) {
      // Puts the song from before the tempo edit back into the document, while the autosave file
      // keeps tempo 150. The restart then has to notice the difference and mark the song unsaved.
      ASSERT_FALSE(atomicWrite(song, project_store::encode(songWithNote())));
    }
    ViewModelHarness restarted{std::nullopt, autosave};
    ProjectViewModel& vm = *restarted.vm;
    EXPECT_EQ(vm.project(), flushed);
    EXPECT_EQ(vm.fileURL(), c.titled ? std::optional(song) : std::nullopt);
    EXPECT_EQ(vm.documentName(), c.titled ? "Song" : "Untitled");
    EXPECT_EQ(vm.hasUnsavedChanges(), c.unsaved);
    if (!c.titled) {
      EXPECT_FALSE(fs::exists(dir / "Autosave.document"));
      continue;
    }
    // No edit has been made since the restart: where the song came back unsaved, restoring it must
    // have scheduled the save that falls due here.
    restarted.clock->advance(ProjectViewModel::autosaveDelay);
    EXPECT_EQ(readSong(song), flushed) << "the document catches up with the restored song";
    EXPECT_FALSE(vm.hasUnsavedChanges());
    vm.setTempo(99);
    restarted.clock->advance(ProjectViewModel::autosaveDelay);
    EXPECT_EQ(readSong(song)->tempo, 99) << "later edits reach the document";
  }
}

TEST_F(ProjectViewModelDocuments, OpenAndSaveRemoveTheDocumentsStaleTemporaries) {
  const auto anHourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
  ASSERT_FALSE(atomicWrite(songPath, project_store::encode(songWithNote())));
  const std::vector<fs::path> leftovers{dir / ".Song.varkoon.tmp-1", dir / ".Song.varkoon.tmp-2"};
  // The order counts: opening ties the song to its file, so the save that follows needs no panel.
  const std::vector<std::function<void()>> steps{[&] { vm.open(songPath); }, [&] { vm.save(); }};
  for (size_t i = 0; i < steps.size(); ++i) {
    // The stream is a temporary and closes at the end of this statement. The time has to be set
    // after that, or writing the text would renew it.
    std::ofstream(leftovers[i]) << "torn";
    fs::last_write_time(leftovers[i], anHourAgo);
    steps[i]();
    EXPECT_FALSE(fs::exists(leftovers[i])) << i;
  }
}

// Opening and quitting writes nothing into the document, which may hold
// what this build does not keep.
TEST_F(ProjectViewModelDocuments, OpeningAndQuittingLeavesTheDocumentsBytesAlone) {
  // The second key is one that decoding does not keep, so writing the song back would lose it.
  // Comparing raw bytes catches that, where comparing decoded songs would not.
  const std::string bytes = R"({"tempo": 99, "fromANewerBuild": [1, 2, 3]})";
  ASSERT_FALSE(atomicWrite(songPath, bytes));
  vm.open(songPath);
  ASSERT_EQ(vm.project().tempo, 99);
  vm.flushAutosave();
  EXPECT_EQ(readWholeFile(songPath).value(), bytes);
  EXPECT_EQ(readSong(autosavePath)->tempo, 99);
}

}  // namespace
}  // namespace varkoon
