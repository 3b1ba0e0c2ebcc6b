/*
 * Drives the whole editor through its window: clicks on the piano roll, shortcuts and menu actions
 * go in, and the view model, the files on disk and the rendered sound show what came of them.
 * AppHarness supplies the window, a fake sound device and dialogs whose answers must be queued
 * before the action that asks for them. Tests about restarting build a second harness from what
 * the first one left behind.
 */
#include "app/VarkoonApp.hpp"

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <algorithm>

#include "app/adapters/QtMainLoop.hpp"
#include "app/support/AppHarness.hpp"
#include "app/support/ModalDriver.hpp"
#include "files/AtomicWrite.hpp"
#include "files/FileRead.hpp"
#include "document/ProjectStore.hpp"
#include "ui/panels/TempoControl.hpp"
#include "ui/panels/TransportView.hpp"
#include "ui/window/MainView.hpp"
#include "ui/pianoroll/PianoRollCanvas.hpp"
#include "support/TempDir.hpp"

namespace varkoon {
namespace {

using testkit::AppHarness;
using testkit::TempDir;
using testkit::whenModal;

// An unreadable file and an undecodable one both give nullopt, which never equals a Project, so
// comparing the result with an expected project fails in either case.
std::optional<Project> readProject(const std::filesystem::path& path) {
  const auto bytes = readWholeFile(path);
  if (!bytes) return std::nullopt;
  auto project = project_store::decode(bytes.value());
  if (!project) return std::nullopt;
  return std::move(project).value();
}

// The panels' widgets carry no Q_OBJECT, so qobject_cast cannot tell them apart.
template <class T>
T* findWidget(QWidget& root) {
  // Takes the first match in the order of findChildren(), or null if there is none.
  for (QWidget* const child : root.findChildren<QWidget*>())
    if (auto* const found = dynamic_cast<T*>(child)) return found;
  return nullptr;
}

// A press and release on the centre of a grid cell, as the user clicks it.
void clickCell(PianoRollCanvas& canvas, int64_t pitch, int64_t tick) {
  // The layout is read at the moment of the click, so it matches the current size and scroll state
  // of the canvas. Half a cell is added each way to keep rounding to whole pixels from landing on
  // a neighbour.
  const PianoRollGeometry g = canvas.layout();
  const QPoint point(static_cast<int>(g.x(tick) + g.cellWidth / 2),
                     static_cast<int>(g.rowTop(g.rowOfPitch(pitch)) + g.rowHeight / 2));
  QTest::mouseClick(&canvas, Qt::LeftButton, Qt::NoModifier, point);
}

// Runs the application's event loop until it quits; false if it never did.
bool runUntilQuit(std::function<void()> action) {
  bool timedOut = false;
  // Queued rather than called: a quit() before exec() has no loop to end, so the action must run
  // from inside it.
  QTimer::singleShot(0, qApp, std::move(action));
  QTimer::singleShot(5000, qApp, [&] {
    timedOut = true;
    QCoreApplication::quit();
  });
  QApplication::exec();
  return !timedOut;
}

TEST(VarkoonApp, WindowHasItsDefaultAndMinimumContentSize) {
  AppHarness harness(std::nullopt);
  ASSERT_TRUE(harness.showActive());
  // Each side is scaled by the square root of 0.75, about 0.866: 1600 gives 1385.6 and 1000 gives
  // 866.0, both cut to whole pixels.
  EXPECT_EQ(harness.window().size(), QSize(1385, 866)) << "three quarters of the test's 1600 x 1000 screen";
  EXPECT_GE(harness.app->content().width(), VarkoonApp::defaultContentSize.width());
  EXPECT_GE(harness.app->content().height(), VarkoonApp::defaultContentSize.height());
  // Far below the minimum, so the content must stop at exactly its minimum size.
  harness.window().resize(300, 200);
  QApplication::processEvents();
  EXPECT_EQ(harness.app->content().size(), QSize(MainView::minimumWidth, MainView::minimumHeight));
}

TEST(VarkoonApp, EditSaveQuitAndRestore) {
  const TempDir data;
  const auto autosave = data / "Varkoon" / "Autosave.varkoon";
  std::filesystem::create_directories(autosave.parent_path());
  Project expected;
  {
    // Uses the real Qt main loop, so that saving in the background and quitting meet as they do in
    // the editor. The harness sits in its own scope and is gone before the restart reads the
    // autosave.
    AppHarness harness(autosave, std::make_unique<QtMainLoop>());
    ProjectViewModel& vm = harness.vm();
    ASSERT_TRUE(harness.showActive());
    EXPECT_FALSE(harness.actions().undo->isEnabled());
    EXPECT_FALSE(harness.actions().redo->isEnabled());

    auto* const canvas = findWidget<PianoRollCanvas>(harness.window());
    ASSERT_NE(canvas, nullptr);
    clickCell(*canvas, 72, 8);
    ASSERT_EQ(vm.editedNotes().size(), 1u);
    EXPECT_EQ(vm.editedNotes()[0].pitch, 72);
    EXPECT_EQ(vm.editedNotes()[0].start, 8);
    EXPECT_TRUE(harness.actions().undo->isEnabled());

    // The song has no file yet, so Ctrl+S asks for one and takes this answer.
    harness.dialogs->saveAnswers.push_back(data / "tune.varkoon");
    QTest::keyClick(&harness.window(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(vm.fileURL(), data / "tune.varkoon");
    EXPECT_FALSE(vm.hasUnsavedChanges());

    // The last edit is only a moment old when the editor quits.
    EXPECT_TRUE(runUntilQuit([&] {
      // Ctrl+L turns the loop off and Ctrl+Q follows at once, before a delayed save could have
      // run. Quitting itself must therefore write the edit to both the document and the autosave.
      QTest::keyClick(&harness.window(), Qt::Key_L, Qt::ControlModifier);
      QTest::keyClick(&harness.window(), Qt::Key_Q, Qt::ControlModifier);
    }));
    EXPECT_FALSE(vm.project().loop);
    expected = vm.project();
    EXPECT_EQ(readProject(data / "tune.varkoon"), expected);
    EXPECT_EQ(readProject(autosave), expected);
  }
  AppHarness restarted(autosave);
  // The autosave alone has to bring back the song, the file it belongs to and the fact that
  // nothing is unsaved.
  EXPECT_EQ(restarted.vm().project(), expected);
  EXPECT_EQ(restarted.vm().fileURL(), data / "tune.varkoon") << "the restored song is still the document's";
  EXPECT_FALSE(restarted.vm().hasUnsavedChanges());
}

// The real menu item and settings file, over two starts of the window.
// Opening the sound system (tens of milliseconds with some drivers) waits
// for the first paint, as looking for MIDI does.
TEST(VarkoonApp, TheSoundDeviceOpensOnlyOnceTheWindowIsPainted) {
  AppHarness harness(std::nullopt);
  // Gives a device that opens too early the chance to do so before the count is checked.
  QApplication::processEvents();
  EXPECT_EQ(harness.device->opens, 0);
  ASSERT_TRUE(harness.showActive());
  // Waits for exactly one opening.
  EXPECT_TRUE(QTest::qWaitFor([&] { return harness.device->opens == 1; }, 5000));
  EXPECT_TRUE(harness.vm().audio().configured());
}

TEST(VarkoonApp, PreviewNotesOffSilencesClicksAndIsRememberedAtTheNextStart) {
  std::optional<std::string> kept;
  // Renders the next 512 frames and tells whether the left channel holds a sample other than zero.
  // Each call moves the sound on, so it is a step in time as well as a question.
  const auto heard = [](AppHarness& harness) {
    harness.device->render(512);
    const auto& block = harness.device->left();
    return std::any_of(block.begin(), block.end(), [](float s) { return s != 0; });
  };
  {
    AppHarness harness(std::nullopt);
    ASSERT_TRUE(harness.showActive());
    auto* const canvas = findWidget<PianoRollCanvas>(harness.window());
    ASSERT_NE(canvas, nullptr);
    clickCell(*canvas, 72, 8);
    EXPECT_TRUE(heard(harness));
    // 20 blocks are 10240 frames. Without them the tail of the first click would be taken for the
    // sound of the second.
    for (int i = 0; i < 20; ++i) (void)heard(harness);  // the blip dies away
    EXPECT_FALSE(heard(harness));
    harness.actions().previewNotes->trigger();
    clickCell(*canvas, 74, 12);
    EXPECT_FALSE(heard(harness));
    EXPECT_EQ(harness.vm().editedNotes().size(), 2u) << "the edit still happens";
    harness.actions().followPlayhead->trigger();
    // Read through a new SettingsFile while the editor is still running: the choice must be on
    // disk as soon as it is made, not at exit.
    kept = SettingsFile(harness.settings.path()).value(Transport::previewNotesKey);  // as on disk
  }
  AppHarness restarted(std::nullopt, nullptr, {{Transport::previewNotesKey, kept}});
  EXPECT_FALSE(restarted.vm().previewNotes());
  EXPECT_FALSE(restarted.actions().previewNotes->isChecked());
  EXPECT_TRUE(restarted.actions().followPlayhead->isChecked()) << "following is not remembered";
}

TEST(VarkoonApp, TempoFieldKeepsTheKeysThatTypeText) {
  AppHarness harness(std::nullopt);
  ProjectViewModel& vm = harness.vm();
  ASSERT_TRUE(harness.showActive());
  // Leaves one selected note, which Delete or Ctrl+A would act on if the window took the keys
  // instead of the field.
  vm.addNote(60, 0);
  TempoControl& tempo = *harness.app->content().transport()->tempoControl();
  tempo.startEditing();
  QLineEdit& field = *tempo.field();
  ASSERT_TRUE(QTest::qWaitFor([&] { return field.hasFocus(); }, 2000));
  // Play is disabled during editing, which leaves Space free to be typed.
  EXPECT_FALSE(harness.actions().playStop->isEnabled());

  field.setText("14");
  // Puts the cursor at the end without selecting, so that Space is appended to "14" and does not
  // replace it.
  field.end(false);
  QTest::keyClick(&field, Qt::Key_Space);
  EXPECT_FALSE(vm.isPlaying());
  EXPECT_EQ(field.text(), "14 ");
  // Selects the field's text, not the notes; Delete then empties the field while the note and its
  // selection stay.
  QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(field.selectedText(), "14 ");
  QTest::keyClick(&field, Qt::Key_Delete);
  EXPECT_EQ(field.text(), "");
  EXPECT_EQ(vm.editedNotes().size(), 1u);
  EXPECT_EQ(vm.selection().size(), 1u);

  // No path means the user cancels; the test only needs to see that the panel was asked for.
  harness.dialogs->saveAnswers.push_back(std::nullopt);
  QTest::keyClick(&field, Qt::Key_S, Qt::ControlModifier);  // the command-key shortcuts stay
  EXPECT_EQ(harness.dialogs->saveRequests.size(), 1u);
}

TEST(VarkoonApp, DocumentFromOutsideWaitsForTheWindow) {
  const TempDir data;
  Project song;
  song.tempo = 222;
  const auto path = data / "outside.varkoon";
  ASSERT_EQ(atomicWrite(path, project_store::encode(song)), std::nullopt);
  AppHarness harness(std::nullopt);
  // Called before the window is shown, so the tempo stays at the default 120 until showActive().
  // Of the two paths the first is opened; the second names no file.
  harness.app->openFromOutside({path, data / "second.varkoon"});
  EXPECT_EQ(harness.vm().project().tempo, 120);
  ASSERT_TRUE(harness.showActive());
  EXPECT_EQ(harness.vm().project().tempo, 222);
  EXPECT_EQ(harness.vm().fileURL(), path);
}

// The alert names the file the user chose and why, never the hidden
// temporary file the write went through.
TEST(VarkoonApp, FailedSaveAlertNamesTheChosenFile) {
  const TempDir data;
  AppHarness harness(std::nullopt);
  ASSERT_TRUE(harness.showActive());
  const auto blocked = data / "folder" / "tune.varkoon";
  // A plain file where the parent folder should be makes the save fail with "Not a directory",
  // whatever permissions the test runs with.
  ASSERT_EQ(atomicWrite(data / "folder", "a file, not a folder"), std::nullopt);
  harness.dialogs->saveAnswers.push_back(blocked);
  QString shown;
  // Must be in place before the key press, since a modal alert holds up the code that opened it.
  whenModal<QMessageBox>([&](QMessageBox& alert) {
    shown = alert.text();
    alert.accept();
  });
  QTest::keyClick(&harness.window(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 3000));
  EXPECT_EQ(shown.toStdString(), "Could not save: cannot create " + blocked.string() + ": Not a directory");
}

}  // namespace
}  // namespace varkoon
