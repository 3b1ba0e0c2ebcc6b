// A document handed to the running editor by a second launch, on the real
// editor: it replaces the song only as Open would, after any modal dialog
// has closed. The editor runs with a command channel (tests/app/driven).
#include <gtest/gtest.h>
#include <signal.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include "app/support/DrivenEditor.hpp"
#include "app/support/EditorEnvironment.hpp"
#include "app/support/SavedSongs.hpp"
#include "files/AtomicWrite.hpp"
#include "document/ProjectStore.hpp"
#include "support/TempDir.hpp"

namespace varkoon {
namespace {

using testkit::notesIn;
using testkit::qpath;
using testkit::TempDir;

constexpr int timeout = 15000;

class HandOverProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env = testkit::editorEnvironment(sandbox.path(), "offscreen");
    Project other;
    other.tempo = 91;
    ASSERT_EQ(atomicWrite(otherPath, project_store::encode(other)), std::nullopt);
  }
  void TearDown() override {
    editor.kill();
    editor.waitForFinished(5000);
  }

  void startEditor(const QStringList& arguments = {}) { testkit::startDriven(editor, env, sandbox.path(), arguments); }

  // A second launch with `file`, which must hand it over and end.
  void handOver(const std::filesystem::path& file) {
    QProcess second;
    second.setProcessEnvironment(env);
    second.setWorkingDirectory(qpath(sandbox.path()));
    second.start(VARKOON_EDITOR_BINARY, {qpath(file)});
    ASSERT_TRUE(second.waitForFinished(timeout));
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
  }

  std::string send(const QString& command) { return testkit::sendCommand(editor, command); }
  bool waitFor(const QString& command, const std::string& wanted) {
    return testkit::waitForReply(editor, command, wanted);
  }
  std::filesystem::path autosave() const { return testkit::autosaveIn(sandbox.path()); }

  TempDir sandbox;
  std::filesystem::path otherPath = sandbox / "other.varkoon";
  QProcessEnvironment env;
  QProcess editor;
};

TEST_F(HandOverProcessTest, UnsavedUntitledSongGetsTheQuestionFirst) {
  startEditor();
  ASSERT_EQ(send("click-cell 60 4"), "ok");
  handOver(otherPath);
  ASSERT_TRUE(waitFor("modal", "message: Save changes to Untitled?"));
  EXPECT_EQ(send("answer Cancel"), "ok");
  EXPECT_TRUE(waitFor("modal", "none"));
  EXPECT_EQ(send("notes"), "1") << "Cancel keeps the song";
  EXPECT_EQ(send("title"), "Untitled \u2022");

  handOver(otherPath);
  ASSERT_TRUE(waitFor("modal", "message: Save changes to Untitled?"));
  EXPECT_EQ(send("answer Discard"), "ok");
  EXPECT_TRUE(waitFor("title", "other"));
  EXPECT_EQ(send("notes"), "0");
}

TEST_F(HandOverProcessTest, WaitsForSaveAsToCloseThenOpens) {
  startEditor();
  ASSERT_EQ(send("click-cell 60 4"), "ok");
  ASSERT_EQ(send("trigger-later Save As\u2026"), "ok");
  ASSERT_TRUE(waitFor("modal", "file: Save As"));
  handOver(otherPath);
  QTest::qWait(500);
  EXPECT_EQ(send("modal"), "file: Save As") << "the song does not change behind the dialog";
  EXPECT_EQ(send("notes"), "1");

  const auto mine = sandbox / "mine.varkoon";
  EXPECT_EQ(send("answer " + qpath(mine)), "ok");
  EXPECT_TRUE(waitFor("title", "other")) << "saved, so opened without a question";
  EXPECT_EQ(notesIn(mine), 1u) << "Save As wrote the song it was opened for";
}

TEST_F(HandOverProcessTest, ADocumentsPendingSaveIsWrittenFirst) {
  const auto mine = sandbox / "mine.varkoon";
  ASSERT_EQ(atomicWrite(mine, project_store::encode(Project{})), std::nullopt);
  startEditor({qpath(mine)});
  ASSERT_TRUE(waitFor("title", "mine"));
  ASSERT_EQ(send("click-cell 60 4"), "ok");
  handOver(otherPath);
  EXPECT_TRUE(waitFor("title", "other"));
  EXPECT_EQ(send("modal"), "none");
  EXPECT_EQ(notesIn(mine), 1u);
}

// After a crash the autosave holds an untitled song; a file given at the next
// start opens only after that song was restored and, if it counts as
// unsaved, asked about.
TEST_F(HandOverProcessTest, StartingWithAFileAfterACrashKeepsTheRestoredSong) {
  startEditor();
  ASSERT_EQ(send("click-cell 60 4"), "ok");
  QElapsedTimer clock;
  clock.start();
  while (notesIn(autosave()) != 1 && clock.elapsed() < 5000) QTest::qWait(50);
  ASSERT_EQ(notesIn(autosave()), 1u);
  ::kill(static_cast<pid_t>(editor.processId()), SIGKILL);
  ASSERT_TRUE(editor.waitForFinished(5000));

  startEditor({qpath(otherPath)});
  const std::string modal = send("modal");
  if (modal == "none") {
    // A restored untitled song that counts as saved: it is replaced as Open
    // would replace it.
    EXPECT_TRUE(waitFor("title", "other"));
    return;
  }
  EXPECT_EQ(modal, "message: Save changes to Untitled?");
  EXPECT_EQ(send("answer Cancel"), "ok");
  EXPECT_TRUE(waitFor("modal", "none"));
  EXPECT_EQ(send("notes"), "1");
  EXPECT_EQ(notesIn(autosave()), 1u) << "the restored song stays in the autosave file";
}

}  // namespace
}  // namespace varkoon
