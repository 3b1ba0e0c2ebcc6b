// The real editor binary in its own process: headless, silent audio, and a
// private home, settings, data folder and runtime folder per test.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>

#include <QDir>
#include <QFile>
#include <fstream>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <fstream>
#include <iterator>

#include "app/adapters/SettingsFile.hpp"
#include "app/support/DrivenEditor.hpp"
#include "app/support/EditorEnvironment.hpp"
#include "app/support/SavedSongs.hpp"
#include "app/WindowPlacement.hpp"
#include "import/MidiBytes.hpp"
#include "files/AtomicWrite.hpp"
#include "files/FileRead.hpp"
#include "document/ProjectStore.hpp"
#include "support/TempDir.hpp"
#include "viewmodel/playback/Transport.hpp"

namespace varkoon {
namespace {

using testkit::notesIn;
using testkit::TempDir;

constexpr int readyTimeout = 15000;

using testkit::qpath;

Project songWithTempo(int64_t tempo) {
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

// Every thread's voluntary and involuntary context switches so far.
int64_t contextSwitches(qint64 pid) {
  int64_t total = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);)
      if (line.find("ctxt_switches:") != std::string::npos) total += std::stoll(line.substr(line.find(':') + 1));
  }
  return total;
}

size_t threadCount(qint64 pid) {
  const std::filesystem::directory_iterator tasks("/proc/" + std::to_string(pid) + "/task");
  return static_cast<size_t>(std::distance(begin(tasks), end(tasks)));
}

// SDL keeps a paused device's thread waking 90 times a second; the editor
// lets the device go once it has been paused a while, and then sleeps.
TEST_F(EditorProcessTest, AnIdleEditorLetsTheAudioDeviceGoAndSleeps) {
  document("song.varkoon", songWithTempo(120));
  QProcess editor;
  start(editor, {"song.varkoon"});
  ASSERT_TRUE(waitUntilReady(editor));
  const qint64 pid = editor.processId();
  const size_t withDevice = threadCount(pid);
  QElapsedTimer clock;
  clock.start();
  const auto limit = static_cast<qint64>((Transport::pausedBeforeClose + 8) * 1000);
  while (threadCount(pid) >= withDevice && clock.elapsed() < limit) QTest::qWait(200);
  EXPECT_LT(threadCount(pid), withDevice) << "the device's thread is gone";
  EXPECT_GE(clock.elapsed(), static_cast<qint64>((Transport::pausedBeforeClose - 1) * 1000)) << "not before its time";
  const int64_t before = contextSwitches(pid);
  QTest::qWait(2000);
  EXPECT_LT(contextSwitches(pid) - before, 20) << "wakeups in two idle seconds";
  terminateCleanly(editor);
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

// At twice the scale a 1600 x 1000 screen has room for 800 x 500: the window
// and its minimum size fit it, so every control can be reached.
// SDL knows no such driver, so the device never opens: the window says why
// from the start, and Space says it again instead of playing silently.
TEST_F(DrivenEditorTest, AnAudioDeviceThatWillNotStartIsSaidInTheWindow) {
  audioDriver = "nonexistent";
  startDriven();
  const std::string prefix = "No sound: ";
  const std::string status = send("transport-status");
  ASSERT_TRUE(status.starts_with(prefix) && status.size() > prefix.size()) << status;
  EXPECT_EQ(send("modal"), "none") << "starting alerts nothing";
  ASSERT_EQ(send("key Space"), "ok");
  EXPECT_TRUE(testkit::waitForReply(editor, "modal",
                                    "message: Could not start the audio engine: " + status.substr(prefix.size())));
  EXPECT_EQ(send("answer OK"), "ok");
  EXPECT_EQ(send("transport-status"), status) << "the line stays while the device fails";
  terminateCleanly(editor);
}

TEST_F(DrivenEditorTest, TheWindowFitsTheScreenAtAnyScale) {
  QFile screens(qpath(sandbox / "screens.json"));
  ASSERT_TRUE(screens.open(QIODevice::WriteOnly));
  screens.write(R"({"screens": [{"name": "s", "x": 0, "y": 0, "width": 1600, "height": 1000, "logicalDpi": 96,)"
                R"( "logicalBaseDpi": 96, "dpr": 1}]})");
  screens.close();
  platform = "offscreen:configfile=" + screens.fileName();
  const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
  qputenv("QT_SCALE_FACTOR", "2");
  startDriven();
  qputenv("QT_SCALE_FACTOR", scale);
  const QStringList numbers = QString::fromStdString(send("geometry")).split(' ');
  ASSERT_EQ(numbers.size(), 8) << numbers.join(' ').toStdString();
  const auto n = [&](int i) { return numbers[i].toInt(); };
  EXPECT_EQ(n(6), 800);
  EXPECT_EQ(n(7), 500);
  EXPECT_LE(n(0) + n(2), n(6)) << numbers.join(' ').toStdString();
  EXPECT_LE(n(1) + n(3), n(7)) << numbers.join(' ').toStdString();
  EXPECT_LE(n(4), n(6)) << "minimum width";
  EXPECT_LE(n(5), n(7)) << "minimum height";
  terminateCleanly(editor);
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

TEST_F(DrivenEditorTest, PreviewNotesOffIsRememberedAtTheNextStart) {
  startDriven();
  EXPECT_EQ(send("checked Preview Notes"), "true");
  ASSERT_EQ(send("trigger Preview Notes"), "ok");
  EXPECT_EQ(send("checked Preview Notes"), "false");
  terminateCleanly(editor);

  startDriven();
  EXPECT_EQ(send("checked Preview Notes"), "false");
  EXPECT_EQ(send("checked Follow Playhead"), "true");  // not kept: on at every start
  terminateCleanly(editor);
}

// One bar at 300 BPM lasts 0.8 s.
TEST_F(DrivenEditorTest, PlayWhilePlayingRestartsAndPlaybackEndsByItself) {
  Project song;
  song.tempo = 300;
  song.bars = 1;
  song.loop = false;
  song.channels[0].notesToEdit(0).push_back(Note{.pitch = 60, .start = 0, .length = 16});
  document("short.varkoon", song);
  startDriven({"short.varkoon"});
  ASSERT_EQ(send("click-play"), "ok");
  QTest::qWait(400);
  ASSERT_GE(std::stoll(send("playhead")), 4);
  ASSERT_EQ(send("click-play"), "ok");

  // The playhead goes back to the start, moves on from there and stops at
  // the end without being asked.
  QElapsedTimer clock;
  clock.start();
  std::vector<int64_t> seen;
  while (clock.elapsed() < 5000) {
    seen.push_back(std::stoll(send("playhead")));
    if (seen.back() == -1) break;
    QTest::qWait(15);
  }
  ASSERT_GE(seen.size(), 2u);
  EXPECT_LE(*std::min_element(seen.begin(), seen.end() - 1), 3);
  EXPECT_GE(*std::max_element(seen.begin(), seen.end()), 12);
  EXPECT_EQ(seen.back(), -1);
  EXPECT_LT(clock.elapsed(), 3000);
  terminateCleanly(editor);
}

TEST_F(EditorProcessTest, CorruptSettingsAreIgnoredAndReplacedWhenItQuits) {
  const auto settingsPath = sandbox / "config" / "Varkoon" / "Varkoon.conf";
  std::filesystem::create_directories(settingsPath.parent_path());
  ASSERT_EQ(atomicWrite(settingsPath, std::string("[Window") + '\0' + "\xff geometry="), std::nullopt);
  const auto song = document("song.varkoon", songWithTempo(150));
  QProcess editor;
  start(editor, {"song.varkoon"});
  ASSERT_TRUE(waitUntilReady(editor));
  terminateCleanly(editor);
  const SettingsFile settings(settingsPath);
  EXPECT_EQ(settings.value("RecentDocuments/file1"), song.string());
  EXPECT_TRUE(settings.value(WindowPlacement::geometryKey).has_value());
}

// Two fake screens side by side, the second one taller.
TEST_F(EditorProcessTest, WindowComesBackWhereItWasUnlessThatIsOffEveryScreen) {
  const auto screens = sandbox / "screens.json";
  ASSERT_EQ(atomicWrite(screens, R"({"screens": [
      {"name": "A", "x": 0, "y": 0, "width": 1400, "height": 900, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
      {"name": "B", "x": 1400, "y": 0, "width": 1280, "height": 1024, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}
  ]})"), std::nullopt);
  platform = "offscreen:configfile=" + qpath(screens);
  const auto settingsPath = sandbox / "config" / "Varkoon" / "Varkoon.conf";
  struct Case {
    const char* saved;
    const char* stored;  // by the editor when it quits
  };
  const Case cases[] = {
      {"1500 100 1000 760", "1500 100 1000 760"},
      {"5000 5000 1000 760", "0 0 1000 760"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved);
    SettingsFile(settingsPath).setValue(WindowPlacement::geometryKey, c.saved);
    QProcess editor;
    start(editor, {});
    ASSERT_TRUE(waitUntilReady(editor));
    terminateCleanly(editor);
    EXPECT_EQ(SettingsFile(settingsPath).value(WindowPlacement::geometryKey), c.stored);
  }
}

// A new user's song: a note, a second slot with a pattern of its own, then
// playback from that slot, which starts at its first tick.
TEST_F(DrivenEditorTest, ATwoSlotSongPlaysFromTheSecondSlot) {
  startDriven();
  ASSERT_EQ(send("click-cell 60 0"), "ok");
  ASSERT_EQ(send("key Ctrl+Shift+I"), "ok");  // Insert Slot, selected
  ASSERT_EQ(send("click-cell 67 8"), "ok");     // the empty cell's first note makes pattern B
  EXPECT_EQ(send("order"), "A A A A|B - - -");
  ASSERT_EQ(send("click-strip 0 0"), "ok");
  ASSERT_EQ(send("click-strip 1 0"), "ok");
  EXPECT_EQ(send("note-list"), "67:8:1");  // the strip's selection is the roll's
  ASSERT_EQ(send("key Shift+Space"), "ok");

  const int64_t slotTicks = 4 * Project::ticksPerBar;
  QElapsedTimer clock;
  clock.start();
  std::vector<int64_t> seen;
  while (clock.elapsed() < 800) {
    if (const int64_t tick = std::stoll(send("playhead")); tick >= 0) seen.push_back(tick);
    QTest::qWait(15);
  }
  ASSERT_FALSE(seen.empty());
  EXPECT_GE(*std::min_element(seen.begin(), seen.end()), slotTicks);
  EXPECT_LT(*std::max_element(seen.begin(), seen.end()), slotTicks + 8);

  // Undoing everything leaves one slot again, as the autosave file says.
  for (int step = 0; step < 3; ++step) ASSERT_EQ(send("key Ctrl+Z"), "ok");
  EXPECT_EQ(send("order"), "A A A A");
  terminateCleanly(editor);
  const auto bytes = readWholeFile(autosave());
  ASSERT_TRUE(bytes);
  const auto song = project_store::decode(bytes.value());
  ASSERT_TRUE(song);
  EXPECT_EQ(song.value().order.size(), 1u);
  EXPECT_TRUE(song.value().channels[0].pattern(0).notes.empty());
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

}  // namespace
}  // namespace varkoon
