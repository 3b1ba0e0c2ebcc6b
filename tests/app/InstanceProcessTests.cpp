// How the real editor starts beside others and how it ends when its terminal,
// session or display goes away: the editor binary in its own process with a
// private home, data folder and runtime folder, under its own Xvfb where a
// real display is needed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QDir>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QProcess>
#include <QTest>
#include <QStandardPaths>
#include <memory>
#include <vector>

#include "app/instance/SingleInstance.hpp"
#include "files/AtomicWrite.hpp"
#include "app/support/EditorEnvironment.hpp"
#include "app/support/SavedSongs.hpp"
#include "document/ProjectStore.hpp"
#include "support/TempDir.hpp"

namespace varkoon {
namespace {

using testkit::TempDir;

constexpr int readyTimeout = 15000;

using testkit::qpath;

// Standard output of a helper program, trimmed; empty when it failed.
QString output(const QString& program, const QStringList& arguments, const QProcessEnvironment& env) {
  QProcess helper;
  helper.setProcessEnvironment(env);
  helper.start(program, arguments);
  if (!helper.waitForFinished(10000) || helper.exitCode() != 0) return {};
  return QString::fromUtf8(helper.readAllStandardOutput()).trimmed();
}

class InstanceProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(sandbox / "tmp");
    env = testkit::editorEnvironment(sandbox.path(), "offscreen");
    env.insert("TMPDIR", qpath(sandbox / "tmp"));
    env.insert("VARKOON_REPORT_FIRST_PAINT", "1");
  }

  void TearDown() override {
    for (QProcess* process : {&editor, &server}) {
      if (process->state() == QProcess::NotRunning) continue;
      process->kill();
      process->waitForFinished(5000);
    }
  }

  std::optional<Project> autosaved() const { return testkit::savedSong(testkit::autosaveIn(sandbox.path())); }

  void start(QProcess& process, const QStringList& arguments = {}) {
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(qpath(sandbox.path()));
    process.setReadChannel(QProcess::StandardError);
    process.start(VARKOON_EDITOR_BINARY, arguments);
    ASSERT_TRUE(process.waitForStarted());
  }

  // Waits for the line the editor prints once its window is up, keeping all
  // it said on stderr in `said`.
  bool waitUntilReady() {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < readyTimeout) {
      editor.waitForReadyRead(100);
      said += editor.readAllStandardError();
      if (said.contains("varkoon: first paint")) return true;
      if (editor.state() == QProcess::NotRunning) return false;
    }
    return false;
  }

  // A display of the test's own; the editor then runs on xcb.
  bool startDisplay() {
    if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("xdotool").isEmpty())
      return false;
    server.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"});
    QByteArray number;
    QElapsedTimer clock;
    clock.start();
    while (!number.contains('\n') && clock.elapsed() < readyTimeout && server.state() != QProcess::NotRunning) {
      server.waitForReadyRead(100);
      number += server.readAllStandardOutput();
    }
    if (!number.contains('\n')) return false;
    env.insert("DISPLAY", ":" + QString::fromLatin1(number.trimmed()));
    env.insert("QT_QPA_PLATFORM", "xcb");
    return true;
  }

  // Toggles the loop with its shortcut through real X key events and waits
  // for the window title to show the unsaved change, well before the
  // background save would write it.
  bool editThroughTheWindow() {
    const QString pid = QString::number(editor.processId());
    const QString window =
        output("xdotool", {"search", "--sync", "--onlyvisible", "--pid", pid}, env).split('\n').constLast();
    if (window.isEmpty()) return false;
    output("xdotool", {"windowfocus", "--sync", window}, env);
    output("xdotool", {"key", "--clearmodifiers", "ctrl+l"}, env);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 5000)
      if (output("xdotool", {"getwindowname", window}, env).endsWith(QStringLiteral(" \u2022"))) return true;
    return false;
  }

  TempDir sandbox;
  QProcessEnvironment env;
  QProcess editor;
  QProcess server;  // Xvfb
  QByteArray said;
};

TEST_F(InstanceProcessTest, LosingTheDisplayStillSavesTheLastEdit) {
  if (!startDisplay()) GTEST_SKIP() << "needs Xvfb and xdotool";
  const auto document = sandbox / "song.varkoon";
  ASSERT_EQ(atomicWrite(document, project_store::encode(Project{})), std::nullopt);
  start(editor, {qpath(document)});
  ASSERT_TRUE(waitUntilReady());
  ASSERT_TRUE(editThroughTheWindow());
  server.terminate();
  ASSERT_TRUE(editor.waitForFinished(10000));
  said += editor.readAllStandardError();
  EXPECT_TRUE(said.contains("The X11 connection broke")) << said.toStdString();
  for (const auto& written : {testkit::autosaveIn(sandbox.path()), document}) {
    SCOPED_TRACE(written.string());
    const auto song = testkit::savedSong(written);
    ASSERT_TRUE(song);
    EXPECT_FALSE(song->loop);
  }
}

TEST_F(InstanceProcessTest, SIGHUPQuitsInOrderAndSavesTheLastEdit) {
  if (!startDisplay()) GTEST_SKIP() << "needs Xvfb and xdotool";
  start(editor);
  ASSERT_TRUE(waitUntilReady());
  ASSERT_TRUE(editThroughTheWindow());
  ::kill(static_cast<pid_t>(editor.processId()), SIGHUP);
  ASSERT_TRUE(editor.waitForFinished(10000));
  EXPECT_EQ(editor.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(editor.exitCode(), 0);
  const auto song = autosaved();
  ASSERT_TRUE(song);
  EXPECT_FALSE(song->loop);
}

TEST_F(InstanceProcessTest, SecondLaunchHandsOverAFileNameWithANewline) {
  Project song;
  song.tempo = 177;
  ASSERT_EQ(atomicWrite(sandbox / "two\nlines.varkoon", project_store::encode(song)), std::nullopt);
  ASSERT_EQ(atomicWrite(sandbox / "two", project_store::encode(Project{})), std::nullopt);  // what a line cut names
  start(editor);
  ASSERT_TRUE(waitUntilReady());
  QProcess second;
  start(second, {"two\nlines.varkoon"});
  ASSERT_TRUE(second.waitForFinished(10000));
  EXPECT_EQ(second.exitCode(), 0);
  editor.terminate();
  ASSERT_TRUE(editor.waitForFinished(10000));
  EXPECT_EQ(autosaved(), song);
}

// Idle connections, whoever opens them, never use up the editor's file
// descriptors: with far more of them than it may have open, a later launch
// still hands its file over.
TEST_F(InstanceProcessTest, ManyIdleConnectionsDoNotStopAHandOver) {
  Project song;
  song.tempo = 133;
  ASSERT_EQ(atomicWrite(sandbox / "late.varkoon", project_store::encode(song)), std::nullopt);
  editor.setChildProcessModifier([] {
    const rlimit few{256, 256};
    ::setrlimit(RLIMIT_NOFILE, &few);
  });
  start(editor);
  ASSERT_TRUE(waitUntilReady());
  const QString socketPath = SingleInstance(qpath(sandbox / "runtime")).socketPath();
  constexpr int idleCount = 1000;
  int connected = 0;
  std::vector<std::unique_ptr<QLocalSocket>> idle;
  for (int i = 0; i < idleCount; ++i) {
    idle.push_back(std::make_unique<QLocalSocket>());
    QObject::connect(idle.back().get(), &QLocalSocket::connected, [&connected] { ++connected; });
    idle.back()->connectToServer(socketPath);
  }
  EXPECT_TRUE(QTest::qWaitFor([&] { return connected == idleCount; }, 20000)) << connected << " connected";

  QProcess second;
  start(second, {"late.varkoon"});
  ASSERT_TRUE(second.waitForFinished(15000));
  EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
  editor.terminate();
  ASSERT_TRUE(editor.waitForFinished(10000));
  EXPECT_EQ(autosaved(), song);
}

// A stopped editor still holds its lock: a launch meanwhile waits for it and
// never becomes a second editor.
TEST_F(InstanceProcessTest, ABusyEditorIsAskedAgainAndNeverDoubled) {
  Project song;
  song.tempo = 166;
  ASSERT_EQ(atomicWrite(sandbox / "late.varkoon", project_store::encode(song)), std::nullopt);
  start(editor);
  ASSERT_TRUE(waitUntilReady());
  const auto pid = static_cast<pid_t>(editor.processId());

  struct Case {
    const char* name;
    int stoppedMilliseconds;  // then it carries on; 0: not within the launch's wait
    int exitCode;
  };
  for (const Case& c : {Case{"busy for 3 s", 3000, 0}, Case{"never answers", 0, 1}}) {
    SCOPED_TRACE(c.name);
    ::kill(pid, SIGSTOP);
    QProcess second;
    start(second, {"late.varkoon"});
    if (c.stoppedMilliseconds) {
      QTest::qWait(c.stoppedMilliseconds);
      ::kill(pid, SIGCONT);
    }
    ASSERT_TRUE(second.waitForFinished(15000));
    ::kill(pid, SIGCONT);
    const QByteArray told = second.readAllStandardError();
    EXPECT_EQ(second.exitCode(), c.exitCode) << told.toStdString();
    EXPECT_FALSE(told.contains("first paint")) << "no second window";
    EXPECT_EQ(told.contains("did not answer within 10 s"), c.exitCode == 1) << told.toStdString();
  }
  editor.terminate();
  ASSERT_TRUE(editor.waitForFinished(10000));
  EXPECT_EQ(autosaved(), song) << "the first editor took the file once it carried on";
}

TEST_F(InstanceProcessTest, WithoutXdgRuntimeDirLaunchesMeetInAPrivateFolder) {
  env.remove("XDG_RUNTIME_DIR");
  start(editor);
  ASSERT_TRUE(waitUntilReady());
  QProcess second;
  start(second, {"absent.varkoon"});
  ASSERT_TRUE(second.waitForFinished(10000));
  EXPECT_EQ(second.exitCode(), 0);  // handed over, and ended
  EXPECT_FALSE(second.readAllStandardError().contains("first paint"));

  const QStringList inTmp = QDir(qpath(sandbox / "tmp")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
  ASSERT_EQ(inTmp.size(), 1) << inTmp.join(' ').toStdString();  // nothing in the shared folder itself
  struct stat status {};
  ASSERT_EQ(lstat((sandbox / "tmp" / inTmp.first().toStdString()).c_str(), &status), 0);
  EXPECT_TRUE(S_ISDIR(status.st_mode));
  EXPECT_EQ(status.st_mode & 07777, 0700u);
}

TEST_F(InstanceProcessTest, UnusableRuntimeFolderStillStartsTheEditor) {
  QFile(qpath(sandbox / "file")).open(QIODevice::WriteOnly);
  env.insert("XDG_RUNTIME_DIR", qpath(sandbox / "file" / "runtime"));  // cannot exist
  start(editor);
  ASSERT_TRUE(waitUntilReady());
  QElapsedTimer settle;
  settle.start();
  while (settle.elapsed() < 300) {
    editor.waitForReadyRead(50);
    said += editor.readAllStandardError();
  }
  EXPECT_EQ(said.count("without handing documents over"), 1) << said.toStdString();
}

}  // namespace
}  // namespace varkoon
