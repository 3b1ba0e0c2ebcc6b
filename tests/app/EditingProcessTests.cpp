// Editing through the real editor's window: clicks, step entry, and quitting
// while an export runs.
#include <gtest/gtest.h>

#include "app/support/EditorProcess.hpp"

namespace varkoon {
namespace {

using namespace testkit;

// Clicking a note selects it and is no edit: nothing to undo, nothing unsaved.
TEST_F(DrivenEditorTest, AClickOnANoteIsNoEdit) {
  Project song;
  song.channels[0].notesToEdit(0) = {Note{.pitch = 60, .start = 4, .length = 4}};
  document("tune.varkoon", song);
  startDriven({"tune.varkoon"});
  ASSERT_EQ(send("click-cell 60 5"), "ok");
  EXPECT_EQ(send("enabled Undo"), "false");
  EXPECT_EQ(send("title"), "tune");
  ASSERT_EQ(send("click-cell 64 12"), "ok");  // an empty cell: a new note
  EXPECT_EQ(send("notes"), "2");
  ASSERT_EQ(send("key Ctrl+Z"), "ok");
  EXPECT_EQ(send("note-list"), "60:4:4");
  EXPECT_EQ(send("enabled Undo"), "false") << "one undo took the only edit back";
  terminateCleanly(editor);
}

// Step entry past the pattern's last step goes on into the next slot's
// pattern, and Save writes both notes where they were placed.
TEST_F(DrivenEditorTest, StepEntryPastThePatternsEndPlacesTheNoteInTheNextSlot) {
  Project song;
  const int64_t second = song.addPattern(0);
  song.order = {Slot{}, Slot{.cells = {second, 0, 0, 0}}};
  const auto path = document("steps.varkoon", song);
  startDriven({"steps.varkoon"});
  ASSERT_EQ(send("key Ctrl+T"), "ok");  // Step Entry
  ASSERT_EQ(send("key End"), "ok");
  constexpr int keyZ = 44, keyX = 45;  // C3 and D3 of the piano
  for (const int key : {keyZ, keyX}) {
    ASSERT_EQ(send(QString("key-down %1").arg(key)), "ok");
    ASSERT_EQ(send(QString("key-up %1").arg(key)), "ok");
  }
  // The roll now shows the second slot, with the note the second key placed.
  ASSERT_TRUE(testkit::waitForReply(editor, "note-list", "50:0:1"));
  ASSERT_EQ(send("key Ctrl+S"), "ok");
  terminateCleanly(editor);
  const auto saved = testkit::savedSong(path);
  ASSERT_TRUE(saved);
  const int64_t last = saved->totalTicks() - 1;
  ASSERT_EQ(saved->cellPattern(0, 0)->notes.size(), 1u);
  EXPECT_EQ(saved->cellPattern(0, 0)->notes[0].start, last);
  EXPECT_EQ(saved->cellPattern(0, 0)->notes[0].pitch, 48);
  ASSERT_EQ(saved->cellPattern(1, 0)->notes.size(), 1u);
  EXPECT_EQ(saved->cellPattern(1, 0)->notes[0].start, 0);
  EXPECT_EQ(saved->cellPattern(1, 0)->notes[0].pitch, 50);
}

// Quit during an export asks first; cancelling it ends the process, with no
// editor left running unseen and no exported file. A signal ends it without
// asking.
TEST_F(DrivenEditorTest, QuittingDuringAnExportAsksThenEndsTheProcess) {
  Project song;
  song.bars = 16;
  song.tempo = Project::tempoMin;
  for (int64_t t = 0; t < song.totalTicks(); t += 2)
    song.channels[0].notesToEdit(0).push_back(Note{.pitch = 60 + t % 12, .start = t, .length = 2});
  document("long.varkoon", song);
  const auto exported = sandbox / "long.mp3";
  for (const bool bySignal : {false, true}) {
    SCOPED_TRACE(bySignal ? "SIGTERM" : "Quit");
    startDriven({"long.varkoon"});
    ASSERT_EQ(send("trigger-later Export\u2026"), "ok");
    ASSERT_EQ(send("choose-longest"), "ok");
    ASSERT_EQ(send("answer Export\u2026"), "ok");
    ASSERT_EQ(send("answer " + qpath(exported)), "ok");
    QElapsedTimer clock;
    if (bySignal) {
      clock.start();
      ::kill(static_cast<pid_t>(editor.processId()), SIGTERM);
    } else {
      ASSERT_EQ(send("trigger-later Quit"), "ok");
      const std::string question = send("modal");
      if (question == "none") {  // the export had ended already: Quit just quits
        EXPECT_TRUE(editor.waitForFinished(2000)) << "an editor without a window kept running";
        continue;
      }
      EXPECT_EQ(question, "message: An export is still running. Cancel it and quit?");
      ASSERT_EQ(send("answer Keep Exporting"), "ok");
      EXPECT_EQ(send("title"), "long") << "still running, the window still there";
      ASSERT_EQ(send("trigger-later Quit"), "ok");
      if (send("modal") == "none") continue;  // the export ended meanwhile
      clock.start();
      editor.write("answer Cancel Export and Quit\n");
    }
    ASSERT_TRUE(editor.waitForFinished(10000)) << "the process did not end";
    EXPECT_LT(clock.elapsed(), 2000) << "ended only after " << clock.elapsed() << " ms";
    EXPECT_EQ(editor.exitCode(), 0);
    EXPECT_FALSE(std::filesystem::exists(exported));
  }
}

}  // namespace
}  // namespace varkoon
