// The real editor binary in its own process: headless, silent audio, and a
// private home, data folder and runtime folder per test.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>

#include "model/AtomicWrite.hpp"
#include "model/FileRead.hpp"
#include "model/ProjectStore.hpp"
#include "support/TempDir.hpp"

namespace varkoon {
namespace {

using testing::TempDir;

constexpr int readyTimeout = 15000;

QString qpath(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

Project songWithTempo(int64_t tempo) {
  Project project;
  project.tempo = tempo;
  project.bars = 2;
  project.channels[2].notes.push_back(Note{.pitch = 48, .start = 4, .length = 8});
  return project;
}

class EditorProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* folder : {"home", "data", "config", "runtime"}) std::filesystem::create_directories(sandbox / folder);
    std::filesystem::permissions(sandbox / "runtime", std::filesystem::perms::owner_all);
  }

  std::filesystem::path autosave() const { return sandbox / "data" / "Varkoon" / "Autosave.varkoon"; }
  std::filesystem::path settingsFile() const { return sandbox / "config" / "Varkoon" / "Varkoon.conf"; }

  std::filesystem::path document(const std::string& name, const Project& project) {
    const auto path = sandbox / name;
    EXPECT_EQ(atomicWrite(path, project_store::encode(project)), std::nullopt);
    return path;
  }

  std::optional<Project> autosaved() const {
    const auto bytes = readWholeFile(autosave());
    if (!bytes) return std::nullopt;
    auto project = project_store::decode(bytes.value());
    if (!project) return std::nullopt;
    return std::move(project).value();
  }

  void start(QProcess& editor, const QStringList& arguments) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", qpath(sandbox / "home"));
    env.insert("XDG_DATA_HOME", qpath(sandbox / "data"));
    env.insert("XDG_CONFIG_HOME", qpath(sandbox / "config"));
    env.insert("XDG_RUNTIME_DIR", qpath(sandbox / "runtime"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("SDL_AUDIODRIVER", "dummy");
    env.insert("VARKOON_REPORT_FIRST_PAINT", "1");
    editor.setProcessEnvironment(env);
    editor.setWorkingDirectory(qpath(sandbox.path()));
    editor.setReadChannel(QProcess::StandardError);
    editor.start(VARKOON_EDITOR_BINARY, arguments);
    ASSERT_TRUE(editor.waitForStarted());
  }

  // Waits for the line the editor prints once its window is up.
  static bool waitUntilReady(QProcess& editor) {
    QElapsedTimer clock;
    clock.start();
    QByteArray seen;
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
};

TEST_F(EditorProcessTest, OpensTheFirstFileGivenAndSIGTERMFlushesTheAutosave) {
  const Project song = songWithTempo(187);
  const auto path = document("song.varkoon", song);
  document("other.varkoon", songWithTempo(99));
  QProcess editor;
  start(editor, {"song.varkoon", "other.varkoon"});  // relative to the editor's folder
  ASSERT_TRUE(waitUntilReady(editor));
  terminateCleanly(editor);
  EXPECT_EQ(autosaved(), song);
}

// The settings file is the user's: a damaged one does not stop the editor, and
// a start that changes no setting leaves the file as it was.
TEST_F(EditorProcessTest, SettingsFilesAreReadWithoutHarmWhateverTheyHold) {
  const std::string contents[] = {"[General]\npreviewNotes=false\n", std::string("\xff\0[=\x01", 5)};
  for (const std::string& held : contents) {
    std::filesystem::create_directories(settingsFile().parent_path());
    ASSERT_EQ(atomicWrite(settingsFile(), held), std::nullopt);
    const Project song = songWithTempo(static_cast<int64_t>(100 + held.size()));
    document("song.varkoon", song);
    QProcess editor;
    start(editor, {"song.varkoon"});
    ASSERT_TRUE(waitUntilReady(editor));
    terminateCleanly(editor);
    EXPECT_EQ(autosaved(), song);
    const auto after = readWholeFile(settingsFile());
    ASSERT_TRUE(after);
    EXPECT_TRUE(after.value() == held);
  }
}

TEST_F(EditorProcessTest, SecondLaunchHandsItsFileToTheRunningEditor) {
  QProcess editor;
  start(editor, {});
  ASSERT_TRUE(waitUntilReady(editor));
  const Project song = songWithTempo(211);
  document("forwarded.varkoon", song);

  QProcess second;
  start(second, {"forwarded.varkoon"});
  ASSERT_TRUE(second.waitForFinished(10000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_FALSE(second.readAllStandardError().contains("first paint"));  // it never opened a window

  terminateCleanly(editor);
  EXPECT_EQ(autosaved(), song);
}

TEST_F(EditorProcessTest, CrashedEditorDoesNotBlockTheNextStart) {
  QProcess crashed;
  start(crashed, {});
  ASSERT_TRUE(waitUntilReady(crashed));
  ::kill(static_cast<pid_t>(crashed.processId()), SIGKILL);
  ASSERT_TRUE(crashed.waitForFinished(10000));

  const Project song = songWithTempo(66);
  document("after-crash.varkoon", song);
  QProcess editor;
  start(editor, {"after-crash.varkoon"});
  ASSERT_TRUE(waitUntilReady(editor));
  terminateCleanly(editor);
  EXPECT_EQ(autosaved(), song);
}

}  // namespace
}  // namespace varkoon
