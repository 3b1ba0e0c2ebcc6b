/*
 * Checks the view model's start-up, its change signals, its document name and its undo history.
 * Start-up takes a given project first, then the autosave file, and falls back to the default
 * song; an autosave it cannot read is moved aside before anything is written in its place. Signals
 * are recorded by name, so the tests fix which properties an operation announces as well as its
 * result. Background saves run on a manual clock and happen only when a test advances it.
 */
#include "viewmodel/ProjectViewModel.hpp"

#include <gtest/gtest.h>

#include "files/AtomicWrite.hpp"
#include "files/FileRead.hpp"
#include "document/ProjectStore.hpp"
#include "files/TemporaryName.hpp"
#include "viewmodel/documents/AutosaveRecovery.hpp"
#include "viewmodel/support/SignalRecorder.hpp"
#include "support/TempDir.hpp"
#include "viewmodel/support/ViewModelHarness.hpp"

namespace varkoon {
namespace {

using testkit::SignalRecorder;
using testkit::TempDir;
using testkit::ViewModelHarness;
namespace fs = std::filesystem;

// atomicWrite returns something true on failure. The assertion leaves this helper but not the test
// that called it, so a failed write is reported while the test goes on.
void write(const fs::path& url, const std::string& bytes) { ASSERT_FALSE(atomicWrite(url, bytes)); }

// Gives nothing both for a file that cannot be read and for bytes that do not decode, so callers
// cannot tell the two apart.
std::optional<Project> readSong(const fs::path& url) {
  const auto bytes = readWholeFile(url);
  if (!bytes) return std::nullopt;
  auto decoded = project_store::decode(bytes.value());
  if (!decoded) return std::nullopt;
  return std::move(decoded).value();
}

Project songWithTempo(int64_t tempo) {
  Project p;
  p.tempo = tempo;
  p.channels[0].notesToEdit(0).push_back(Note{.pitch = 64, .start = 8, .length = 2});
  return p;
}

// Describes a song with no history: untitled, unchanged, without alert, and with nothing to undo
// or redo.
void expectClean(const ProjectViewModel& vm) {
  EXPECT_FALSE(vm.hasUnsavedChanges());
  EXPECT_FALSE(vm.fileURL());
  EXPECT_FALSE(vm.alertMessage());
  EXPECT_TRUE(vm.undoStack().empty());
  EXPECT_TRUE(vm.redoStack().empty());
}

// A valid autosave with tempo 90 lies in place, so a project with tempo 200 shows that the given
// one wins and that the file raises no unsaved mark.
TEST(ProjectViewModelConstruction, UsesGivenProjectAndPreparesTheEngine) {
  const TempDir dir;
  ASSERT_FALSE(atomicWrite(dir / "Autosave.varkoon", project_store::encode(songWithTempo(90))));
  const Project given = songWithTempo(200);
  ViewModelHarness h(given, dir / "Autosave.varkoon");
  EXPECT_EQ(h.vm->project(), given);
  EXPECT_TRUE(h.vm->audio().configured());
  EXPECT_FALSE(h.vm->isPlaying());
  EXPECT_EQ(h.vm->playhead(), -1);
  EXPECT_EQ(h.vm->selectedChannelIndex(), 0);
  expectClean(*h.vm);
}

TEST(ProjectViewModelConstruction, RestoresTheAutosaveFileOrKeepsAnUnreadableOneAside) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& url)> place;  // what lies at the autosave location
    bool restores;
    bool keptAside;  // the unreadable file was moved to a kept name
    // With the first two kept names taken, as in the case of the older files, the next one is copy
    // 3.
    int copy = 1;    // of unreadableAutosaveURL: the kept name it gets
  };
  const std::vector<Case> cases{
      {"valid autosave", [](const fs::path& url) { write(url, project_store::encode(songWithTempo(90))); }, true,
       false},
      {"missing file", [](const fs::path&) {}, false, false},
      {"invalid JSON", [](const fs::path& url) { write(url, "{ not json"); }, false, true},
      {"wrong type", [](const fs::path& url) { write(url, R"({"tempo": "120"})"); }, false, true},
      {"a newer version", [](const fs::path& url) { write(url, R"({"tempo": 90, "version": 3})"); }, false, true},
      {"older kept files stay",
       [](const fs::path& url) {
         write(url, "{ newer");
         write(unreadableAutosaveURL(url), "{ older");
         write(unreadableAutosaveURL(url, 2), "{ older still");
       },
       false, true, 3},
      {"a folder in its place", [](const fs::path& url) { fs::create_directory(url); }, false, true},
      {"a dangling link", [](const fs::path& url) { fs::create_symlink(url.parent_path() / "gone", url); }, false,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    const auto url = dir / "Autosave.varkoon";
    c.place(url);
    // symlink_status does not follow links, so the dangling link counts as a link here and not as
    // a missing file.
    const auto before = fs::symlink_status(url).type();
    // Holds no bytes where nothing can be read, which is why the content checks below ask for
    // bytesBefore first.
    const auto bytesBefore = readWholeFile(url);

    ViewModelHarness h(std::nullopt, url);

    EXPECT_EQ(h.vm->hasUnsavedChanges(), c.restores) << "a restored untitled song with notes is unsaved work";
    EXPECT_FALSE(h.vm->canUndo());
    EXPECT_EQ(h.vm->autosaveURL(), url);
    if (c.restores) {
      // Encoding the restored song again has to give the very bytes of the file, so nothing is
      // lost or altered by loading it.
      EXPECT_EQ(project_store::encode(h.vm->project()), bytesBefore.value());
    } else {
      EXPECT_EQ(h.vm->project(), Project());
    }
    const auto keptURL = unreadableAutosaveURL(url, c.copy);
    const std::string kept =
        "The autosaved song could not be read. It was kept as " + keptURL.filename().string() + ".";
    EXPECT_EQ(h.vm->alertMessage(), c.keptAside ? std::optional(kept) : std::nullopt);
    // The kept entry has the type it had before: a folder stays a folder and a link stays a link.
    // Where nothing was set aside, no kept name may appear.
    EXPECT_EQ(fs::symlink_status(keptURL).type(), c.keptAside ? before : fs::file_type::not_found);
    if (c.copy > 1) {
      // The first kept file must survive; taking its name again would destroy an older song.
      EXPECT_EQ(readWholeFile(unreadableAutosaveURL(url)).value(), "{ older");
    }
    if (c.keptAside && bytesBefore) {
      EXPECT_EQ(readWholeFile(keptURL).value(), bytesBefore.value());
    }
    if (!c.keptAside && bytesBefore) {
      EXPECT_EQ(readWholeFile(url).value(), bytesBefore.value()) << "a readable file is not touched at start";
    }
    // An edit and the delay make a normal save. It can only succeed if the old entry, even a
    // folder, has really left the autosave location.
    h.vm->setTempo(99);
    h.clock->advance(ProjectViewModel::autosaveDelay);
    EXPECT_EQ(readSong(url)->tempo, 99) << "background saves go on as usual";
  }
}

TEST(ProjectViewModelConstruction, AnUnreadableAutosaveThatCannotBeMovedAsideIsNeverWrittenOver) {
  const TempDir dir;
  const auto url = dir / "Autosave.varkoon";
  write(url, "{ from a newer version");
  // Every kept name is taken; a folder with something in it is one too.
  fs::create_directories(unreadableAutosaveURL(url) / "inside");
  // Together with the folder above this uses up every name from copy 1 to the limit, the limit
  // included.
  for (int copy = 2; copy <= AutosaveRecovery::keptCopiesLimit; ++copy) write(unreadableAutosaveURL(url, copy), "{");

  ViewModelHarness h(std::nullopt, url);

  EXPECT_EQ(h.vm->project(), Project());
  ASSERT_TRUE(h.vm->alertMessage());
  EXPECT_TRUE(h.vm->alertMessage()->starts_with("The autosaved song could not be read or moved aside ("))
      << *h.vm->alertMessage();
  // Without an autosave location there is nowhere to write, and this is what protects the file.
  // The steps below then try the delayed save, the flush and a new project in turn.
  EXPECT_FALSE(h.vm->autosaveURL());
  h.vm->setTempo(99);
  h.clock->advance(ProjectViewModel::autosaveDelay);
  h.vm->flushAutosave();
  h.vm->newProject();
  EXPECT_EQ(readWholeFile(url).value(), "{ from a newer version");
}

// What a write killed before its rename leaves where unnamed temporary files
// are not available.
TEST(ProjectViewModelConstruction, ClearsLeftoverTemporariesBesideTheAutosaveFile) {
  const TempDir dir;
  const auto url = dir / "Autosave.varkoon";
  write(url, project_store::encode(songWithTempo(90)));
  const auto leftover = dir / temporaryNameFor("Autosave.varkoon");
  write(leftover, "half a song");
  // Set after the write, which would otherwise stamp the file with the current time. The test
  // covers a leftover one hour old, not one as fresh as a write still going on.
  fs::last_write_time(leftover, fs::file_time_type::clock::now() - std::chrono::hours(1));

  ViewModelHarness h(std::nullopt, url);

  EXPECT_EQ(h.vm->project().tempo, 90);
  EXPECT_FALSE(fs::exists(leftover));
}

TEST(ProjectViewModelConstruction, WithoutAutosaveLocationStartsWithTheDefaultSong) {
  ViewModelHarness h(std::nullopt, std::nullopt);
  EXPECT_EQ(h.vm->project(), Project());
  expectClean(*h.vm);
}

TEST(ProjectViewModelNotification, AssignedPropertiesNotifyOnlyOnRealChange) {
  ViewModelHarness h;
  auto& vm = *h.vm;
  // Gives the alert and the editing flag values other than their defaults, so the first cases can
  // assign exactly what is already there.
  vm.setAlertMessage("hello");
  vm.setIsEditingText(true);
  struct Case {
    const char* name;
    std::function<void()> assign;
    std::vector<std::string> fired;
  };
  const Uuid id = Uuid::random();
  // The cases share one view model and depend on their order. The selection made in the fifth is
  // what channel 2 clears, and after that channel 3 finds it empty and still announces it.
  const std::vector<Case> cases{
      {"same channel", [&] { vm.setSelectedChannelIndex(0); }, {}},
      {"same selection", [&] { vm.setSelection({}); }, {}},
      {"same alert", [&] { vm.setAlertMessage("hello"); }, {}},
      {"same editing flag", [&] { vm.setIsEditingText(true); }, {}},
      {"new selection", [&] { vm.setSelection({id}); }, {"selection"}},
      {"new alert", [&] { vm.setAlertMessage(std::nullopt); }, {"alertMessage"}},
      {"new editing flag", [&] { vm.setIsEditingText(false); }, {"isEditingText"}},
      {"new channel clears the selection", [&] { vm.setSelectedChannelIndex(2); },
       {"selectedChannelIndex", "selection"}},
      {"new channel with empty selection still clears it", [&] { vm.setSelectedChannelIndex(3); },
       {"selectedChannelIndex", "selection"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SignalRecorder recorder(vm);
    c.assign();
    EXPECT_EQ(recorder.firedNames(), c.fired);
  }
  EXPECT_TRUE(vm.selection().empty());
  EXPECT_EQ(vm.selectedChannelIndex(), 3);
}

TEST(ProjectViewModelNotification, ObserversSeeTheNewValueDuringTheOperation) {
  ViewModelHarness h;
  std::vector<int64_t> seen;
  // The connection is kept in a variable because destroying it ends the subscription.
  auto connection = h.vm->changed().project.connect([&] { seen.push_back(h.vm->project().tempo); });
  h.vm->setTempo(99);
  EXPECT_EQ(seen, std::vector<int64_t>{99});
}

TEST(ProjectViewModelDocumentName, IsUntitledOrTheFileNameWithoutItsLastExtension) {
  const TempDir dir;
  // Just the last extension goes: my.song.varkoon becomes my.song, and a name without a dot stays
  // whole.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"Song.varkoon", "Song"}, {"my.song.varkoon", "my.song"}, {"plain", "plain"}};
  for (const auto& [file, name] : cases) {
    SCOPED_TRACE(file);
    ViewModelHarness h;
    EXPECT_EQ(h.vm->documentName(), "Untitled");
    // The answer is queued before saveAs, which takes it as the location the user chose.
    h.dialogs->saveAnswers.push_back(dir / file);
    h.vm->saveAs();
    EXPECT_EQ(h.vm->documentName(), name);
  }
}

class ProjectViewModelHistory : public ::testing::Test {
 protected:
  ViewModelHarness h;
  ProjectViewModel& vm = *h.vm;
};

// The stack is announced although it stays empty, while the project and the unsaved mark are left
// alone.
TEST_F(ProjectViewModelHistory, UndoWithEmptyHistoryOnlyNotifiesItsStack) {
  struct Case {
    const char* name;
    void (*operation)(ProjectViewModel&);
    const char* stack;
  };
  for (const auto& c : {Case{"undo", [](ProjectViewModel& m) { m.undo(); }, "undoStack"},
                        Case{"redo", [](ProjectViewModel& m) { m.redo(); }, "redoStack"}}) {
    SCOPED_TRACE(c.name);
    SignalRecorder recorder(vm);
    c.operation(vm);
    EXPECT_EQ(recorder.firedNames(), std::vector<std::string>{c.stack});
    EXPECT_EQ(vm.project(), Project());
    EXPECT_FALSE(vm.hasUnsavedChanges());
  }
}

TEST_F(ProjectViewModelHistory, KeepsAtMostTwoHundredStepsAndDropsTheOldest) {
  // Each edit stores the state before it. The 201 edits set tempos 41 to 241 and store 120, then
  // 41 to 240; the limit of 200 drops the 120, so 41 is the oldest state left.
  for (int64_t i = 0; i < 201; ++i) vm.setTempo(41 + i);
  EXPECT_EQ(vm.undoStack().size(), 200u);
  EXPECT_EQ(vm.undoStack().front().tempo, 41) << "the state before the first edit is gone";

  // A step back and forth at the limit must not push out another old state.
  vm.undo();
  vm.redo();
  EXPECT_EQ(vm.undoStack().size(), 200u);
  EXPECT_EQ(vm.project().tempo, 241);

  while (vm.canUndo()) vm.undo();
  EXPECT_EQ(vm.project().tempo, 41);
  EXPECT_EQ(vm.redoStack().size(), 200u);
}

TEST_F(ProjectViewModelHistory, UndoRedoRoundTripMarksTheDocumentChanged) {
  vm.addNote(60, 0);
  vm.setTempo(150);
  const Project edited = vm.project();

  // Takes back the tempo alone, from 150 to the default 120; the note belongs to an earlier step.
  vm.undo();
  EXPECT_EQ(vm.project().tempo, 120);
  EXPECT_TRUE(vm.canRedo());
  vm.redo();
  EXPECT_EQ(vm.project(), edited);
  EXPECT_TRUE(vm.hasUnsavedChanges());
  EXPECT_FALSE(vm.canRedo());

  vm.undo();
  vm.toggleLoop();
  EXPECT_FALSE(vm.canRedo()) << "a new edit empties the redo history";
}

// The drag moves the note from 0 to 4 and back, yet records one step. With no step undo would
// remove the note, and with two it would leave it at 4.
TEST_F(ProjectViewModelHistory, UndoNotifiesProjectEvenWhenTheSongIsIdentical) {
  vm.addNote(60, 0);
  const Project added = vm.project();
  const Uuid id = *vm.selection().begin();
  auto drag = vm.beginEdit();  // a drag that ends where it began
  drag.updateNote(id, std::nullopt, 4, std::nullopt);
  drag.updateNote(id, std::nullopt, 0, std::nullopt);
  drag.end();
  SignalRecorder recorder(vm);
  vm.undo();
  EXPECT_EQ(vm.project(), added);
  EXPECT_EQ(recorder.firedNames(),
            (std::vector<std::string>{"autosaveTask", "notes", "project", "redoStack", "selection", "undoStack"}));
}

TEST_F(ProjectViewModelHistory, SnapshotsAreIndependentOfLaterEdits) {
  vm.addNote(60, 0);
  const Uuid id = *vm.selection().begin();
  // The edit is a temporary that ends with this statement, so the change is complete before the
  // stack is read.
  vm.beginEdit().updateNote(id, 72, 8, 3);
  // The stored state must still hold pitch 60; if it shared its notes with the live song it would
  // read 72.
  EXPECT_EQ(vm.undoStack().back().channels[0].pattern(0).notes[0].pitch, 60);
  vm.undo();
  EXPECT_EQ(vm.note(id)->pitch, 60);
  EXPECT_EQ(vm.selection(), ProjectViewModel::Selection{id});
}

}  // namespace
}  // namespace varkoon
