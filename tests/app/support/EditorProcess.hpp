#pragma once
// The real editor binary in its own process: headless, silent audio, and a
// private home, settings, data folder and runtime folder per test.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <string>

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include "app/support/DrivenEditor.hpp"
#include "app/support/EditorEnvironment.hpp"
#include "app/support/SavedSongs.hpp"
#include "document/ProjectStore.hpp"
#include "files/AtomicWrite.hpp"
#include "support/TempDir.hpp"

namespace varkoon::testkit {

inline constexpr int readyTimeout = 15000;

inline Project songWithTempo(int64_t tempo) {
  Project project;
  project.tempo = tempo;
  project.bars = 2;
  project.channels[2].notesToEdit(0).push_back(Note{.pitch = 48, .start = 4, .length = 8});
  return project;
}

class EditorProcessTest : public ::testing::Test {
 protected:
  std::filesystem::path autosave() const { return testkit::autosaveIn(sandbox.path()); }

  std::filesystem::path document(const std::string& name, const Project& project) {
    const auto path = sandbox / name;
    EXPECT_EQ(atomicWrite(path, project_store::encode(project)), std::nullopt);
    return path;
  }

  std::optional<Project> autosaved() const { return testkit::savedSong(autosave()); }

  void start(QProcess& editor, const QStringList& arguments, const QString& binary = VARKOON_EDITOR_BINARY) {
    QProcessEnvironment env = testkit::editorEnvironment(sandbox.path(), platform);
    env.insert("VARKOON_REPORT_FIRST_PAINT", "1");
    env.insert("SDL_AUDIODRIVER", audioDriver);
    editor.setProcessEnvironment(env);
    editor.setWorkingDirectory(qpath(sandbox.path()));
    editor.setReadChannel(QProcess::StandardError);
    editor.start(binary, arguments);
    ASSERT_TRUE(editor.waitForStarted());
  }

  // Waits for the line the editor prints once its window is up, keeping what
  // it said before in `said`.
  static bool waitUntilReady(QProcess& editor, QByteArray* said = nullptr) {
    QElapsedTimer clock;
    clock.start();
    QByteArray local;
    QByteArray& seen = said ? *said : local;
    while (clock.elapsed() < readyTimeout) {
      editor.waitForReadyRead(100);
      seen += editor.readAllStandardError();
      if (seen.contains("varkoon: first paint")) return true;
      if (editor.state() == QProcess::NotRunning) return false;
    }
    return false;
  }

  static void terminateCleanly(QProcess& editor) {
    editor.terminate();  // SIGTERM
    ASSERT_TRUE(editor.waitForFinished(10000));
    EXPECT_EQ(editor.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(editor.exitCode(), 0);
  }

  TempDir sandbox;
  QString platform = "offscreen";
  QString audioDriver = "dummy";
};

// The editor driven through its own window over standard input
// (tests/app/driven), in real time on the real timers.
class DrivenEditorTest : public EditorProcessTest {
 protected:
  // The editor syncs every write. Right after a build the disk still holds a
  // backlog of dirty data that a sync must wait for (seconds, on ext4), so it
  // is flushed first: what these tests time is the editor, not the build.
  void SetUp() override { ::sync(); }

  void startDriven(const QStringList& arguments = {}) {
    start(editor, arguments, VARKOON_DRIVEN_EDITOR);
    editor.setReadChannel(QProcess::StandardOutput);
    ASSERT_EQ(testkit::readReply(editor), "ready") << editor.readAllStandardError().toStdString();
  }

  std::string send(const QString& command) { return testkit::sendCommand(editor, command); }

  // Polls the file until it holds `notes` notes; the time it took, or -1.
  qint64 millisecondsUntil(const std::filesystem::path& file, size_t notes, qint64 limit) const {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() <= limit) {
      if (notesIn(file) == notes) return clock.elapsed();
      QTest::qWait(20);
    }
    return -1;
  }

  // Waits well past `limit` so that a late write shows how late it was.
  void expectWithin(const std::filesystem::path& file, size_t notes, qint64 limit) const {
    const qint64 took = millisecondsUntil(file, notes, limit + 3000);
    EXPECT_GE(took, 0) << file.filename() << " never held " << notes << " notes";
    EXPECT_LE(took, limit) << file.filename() << " held " << notes << " notes only after " << took << " ms";
  }

  // An edit a user makes every 1.2 s; each must be in the autosave file
  // within a second. The document's own file is written right after it, with
  // its own syncs, so it gets a little more room on a slow disk.
  void addNotesSlowly(int count, const std::optional<std::filesystem::path>& document = std::nullopt) {
    for (int i = 0; i < count; ++i) {
      SCOPED_TRACE(i);
      QElapsedTimer clock;
      clock.start();
      ASSERT_EQ(send(QString("click-cell %1 %2").arg(60 + i).arg(4 * i)), "ok");
      const auto notes = static_cast<size_t>(i) + 1;
      expectWithin(autosave(), notes, 1000);
      if (document) expectWithin(*document, notes, 2000 - clock.elapsed());
      QTest::qWait(static_cast<int>(std::max<qint64>(0, 1200 - clock.elapsed())));
    }
  }

  void kill() {
    ::kill(static_cast<pid_t>(editor.processId()), SIGKILL);
    ASSERT_TRUE(editor.waitForFinished(10000));
  }

  QProcess editor;
};

}  // namespace varkoon::testkit
