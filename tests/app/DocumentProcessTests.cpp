// The promise that no edit is lost, kept by the real editor over real time:
// the autosave, the document's own file, recovery and imported songs.
#include <gtest/gtest.h>

#include <fstream>

#include <QFile>

#include "app/support/EditorProcess.hpp"
#include "files/FileRead.hpp"
#include "import/MidiBytes.hpp"

namespace varkoon {
namespace {

using namespace testkit;

TEST_F(EditorProcessTest, OpensTheFirstFileGivenAndSIGTERMFlushesTheAutosave) {
  const Project song = songWithTempo(187);
  const auto path = document("song.varkoon", song);
  document("other.varkoon", songWithTempo(99));
  QProcess editor;
  start(editor, {"song.varkoon", "other.varkoon"});  // relative to the editor's folder
  QByteArray said;
  ASSERT_TRUE(waitUntilReady(editor, &said));
  EXPECT_TRUE(said.contains("opening " + QFile::encodeName(qpath(path)) + " and not the 1 other")) << said.toStdString();
  terminateCleanly(editor);
  EXPECT_EQ(autosaved(), song);
}

TEST_F(DrivenEditorTest, EveryEditReachesTheAutosaveFileAndSurvivesAKill) {
  startDriven();
  addNotesSlowly(4);
  ASSERT_EQ(send("key Ctrl+Z"), "ok");
  expectWithin(autosave(), 3, 1000);
  ASSERT_EQ(send("key Ctrl+Shift+Z"), "ok");
  expectWithin(autosave(), 4, 1000);
  kill();

  startDriven();
  EXPECT_EQ(send("notes"), "4");
  terminateCleanly(editor);
}

TEST_F(DrivenEditorTest, DocumentGetsEveryEditAndLosesItsUnsavedMark) {
  const auto path = document("tune.varkoon", Project());
  startDriven({"tune.varkoon"});
  EXPECT_EQ(send("title"), "tune");
  addNotesSlowly(3, path);
  EXPECT_EQ(send("title"), "tune");
  ASSERT_EQ(send("key Ctrl+Z"), "ok");
  EXPECT_EQ(send("title"), "tune \u2022");
  expectWithin(autosave(), 2, 1000);
  expectWithin(path, 2, 1000);
  // The write is told to the main thread once it has landed.
  EXPECT_TRUE(QTest::qWaitFor([&] { return send("title") == "tune"; }, 1000));
  terminateCleanly(editor);
}

// Steady editing, an edit every 0.5 s, never lets the quiet moment come;
// the background save still writes within its maximum wait.
TEST_F(DrivenEditorTest, SteadyEditingReachesTheAutosaveFileBeforeAKill) {
  startDriven();
  QElapsedTimer clock;
  clock.start();
  std::vector<qint64> editedAt;
  for (int i = 0; i < 20; ++i) {
    QTest::qWait(static_cast<int>(std::max<qint64>(0, 500 * i - clock.elapsed())));
    ASSERT_EQ(send(QString("click-cell %1 %2").arg(60 + i % 12).arg(2 * i)), "ok");
    editedAt.push_back(clock.elapsed());
  }
  QTest::qWait(static_cast<int>(std::max<qint64>(0, editedAt.back() + 500 - clock.elapsed())));
  const qint64 killedAt = clock.elapsed();
  kill();
  const auto old = static_cast<size_t>(
      std::count_if(editedAt.begin(), editedAt.end(), [&](qint64 at) { return killedAt - at > 2500; }));
  ASSERT_GE(old, 15u);
  EXPECT_GE(notesIn(autosave()), old) << "of " << editedAt.size() << " edits, " << old << " older than 2.5 s";
}

// A song restored at the next start is as unsaved, or as linked to its
// document, as it was when the editor quit.
TEST_F(DrivenEditorTest, ARestoredSongKeepsItsUnsavedMarkOrItsDocument) {
  startDriven();
  ASSERT_EQ(send("click-cell 60 0"), "ok");
  expectWithin(autosave(), 1, 1000);
  terminateCleanly(editor);
  startDriven();
  EXPECT_EQ(send("title"), "Untitled \u2022") << "New and Open ask before they discard it";
  terminateCleanly(editor);
  // Otherwise opening the document below asks about that song first.
  std::filesystem::remove(autosave());

  const auto path = document("tune.varkoon", Project());
  startDriven({"tune.varkoon"});
  ASSERT_EQ(send("click-cell 60 0"), "ok");
  expectWithin(path, 1, 2000);
  terminateCleanly(editor);
  startDriven();
  EXPECT_EQ(send("title"), "tune");
  ASSERT_EQ(send("click-cell 62 4"), "ok");
  expectWithin(path, 2, 2000);
  terminateCleanly(editor);
}

TEST_F(EditorProcessTest, OpeningAndQuittingLeavesTheDocumentsBytesAlone) {
  const std::string bytes = R"({"tempo": 99, "keyOfANewerBuild": {"kept": true}})";
  const auto path = sandbox / "newer.varkoon";
  ASSERT_EQ(atomicWrite(path, bytes), std::nullopt);
  QProcess editor;
  start(editor, {"newer.varkoon"});
  ASSERT_TRUE(waitUntilReady(editor));
  terminateCleanly(editor);
  EXPECT_EQ(readWholeFile(path).value(), bytes);
  ASSERT_TRUE(autosaved());
  EXPECT_EQ(autosaved()->tempo, 99);
}

TEST_F(DrivenEditorTest, AnImportedMidiFileIsAnUnsavedSongTheAutosaveKeeps) {
  using namespace midi_bytes;
  const auto old = document("tune.varkoon", songWithTempo(187));
  const auto oldBytes = readWholeFile(old).value();
  std::ofstream(sandbox / "two.mid", std::ios::binary)
      << file(1, 4, {{tempo(0, 140), name("Lead"), on(0, 0, 72), off(4, 0, 72), on(0, 0, 76), off(4, 0, 76)},
                     {on(0, 9, 36), off(2, 9, 36), on(2, 9, 42), off(2, 9, 42)}});
  startDriven({"tune.varkoon"});
  ASSERT_EQ(send("import-midi " + qpath(sandbox / "two.mid")), "ok");
  EXPECT_EQ(send("title"), "Untitled \u2022");
  EXPECT_EQ(send("tempo"), "140");
  EXPECT_EQ(send("notes"), "4");
  const auto restored = autosaved();
  ASSERT_TRUE(restored);
  EXPECT_EQ(restored->tempo, 140);
  EXPECT_EQ(readWholeFile(old).value(), oldBytes);  // the song before is kept as it was
  kill();

  startDriven();  // a crash loses nothing of the import
  EXPECT_EQ(send("tempo"), "140");
  EXPECT_EQ(send("notes"), "4");
  terminateCleanly(editor);
}

// On a full song, Make Unique would copy the cell's notes past the note
// limit and leave a document the editor could not open again: it is refused
// with the message, and the document, saved again after the next edit,
// still opens with every note.
TEST_F(DrivenEditorTest, MakeUniqueOnAFullSongLeavesADocumentThatStillOpens) {
  Project full;
  auto& notes = full.channels[0].notesToEdit(0);
  while (notes.size() < Project::noteLimit)
    notes.push_back(Note{.pitch = 60, .start = static_cast<int64_t>(notes.size()) % full.totalTicks(), .length = 1});
  const auto path = document("full.varkoon", full);
  startDriven({"full.varkoon"});
  ASSERT_EQ(send("key Ctrl+Shift+U"), "ok");
  EXPECT_TRUE(testkit::waitForReply(
      editor, "modal", "message: The song is full: a song holds at most 32768 notes, so no notes were added."));
  ASSERT_EQ(send("answer OK"), "ok");
  ASSERT_TRUE(testkit::waitForReply(editor, "modal", "none"));
  ASSERT_EQ(send("trigger Insert Slot"), "ok");  // an edit that adds no notes
  QElapsedTimer clock;
  clock.start();
  const auto slotsIn = [](const std::filesystem::path& file) {
    const auto song = testkit::savedSong(file);
    return song ? song->order.size() : 0;
  };
  while (slotsIn(path) != 2 && clock.elapsed() < 5000) QTest::qWait(20);
  terminateCleanly(editor);
  for (const auto& file : {path, autosave()}) {
    SCOPED_TRACE(file.filename());
    const auto saved = testkit::savedSong(file);
    ASSERT_TRUE(saved) << "the document no longer opens";
    EXPECT_EQ(saved->order.size(), 2u);
    EXPECT_EQ(saved->noteCount(), Project::noteLimit);
  }
}

}  // namespace
}  // namespace varkoon
