// The view model on the editor's own ports: Qt timers over real time, Qt
// dialogs answered as a user would, and the SDL device thread (dummy driver).
// The fakes prove the logic; these prove the adapters keep its promises.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "app/adapters/SettingsFile.hpp"
#include "app/VarkoonApp.hpp"
#include "app/support/ModalDriver.hpp"
#include "files/AtomicWrite.hpp"
#include "files/FileRead.hpp"
#include "document/ProjectStore.hpp"
#include "support/TempDir.hpp"

namespace varkoon {
namespace {

using testkit::whenModal;

constexpr int patience = 4000;  // ms; generous, since CI machines stall

class RealPortsTest : public ::testing::Test {
 protected:
  explicit RealPortsTest(Project project = Project())
      : vm(std::move(project), dir / "Autosave.varkoon", VarkoonApp::systemPorts(settings)) {}

  static size_t notesIn(const std::filesystem::path& file) {
    const auto bytes = readWholeFile(file);
    if (!bytes) return 0;
    const auto project = project_store::decode(bytes.value());
    return project ? project.value().channels[0].pattern(0).notes.size() : 0;
  }

  testkit::TempDir dir;
  SettingsFile settings{dir / "Varkoon.conf"};
  ProjectViewModel vm;
};

TEST_F(RealPortsTest, BurstOfEditsIsSavedOnceAfterItsLastEdit) {
  QElapsedTimer clock;
  clock.start();
  vm.addNote(60, 0);
  QTest::qWait(400);
  vm.addNote(62, 4);
  // A save 0.8 s after the first edit would be there by now.
  QTest::qWait(static_cast<int>(950 - clock.elapsed()));
  EXPECT_FALSE(std::filesystem::exists(dir / "Autosave.varkoon"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return notesIn(dir / "Autosave.varkoon") == 2; }, patience));
}

TEST_F(RealPortsTest, SavedDocumentGetsLaterEditsInTheBackground) {
  vm.addNote(60, 0);
  whenModal<QFileDialog>([&](QFileDialog& panel) {
    panel.setDirectory(QString::fromStdString(dir.path().string()));
    panel.findChild<QLineEdit*>("fileNameEdit")->setText("tune");
    QMetaObject::invokeMethod(&panel, "accept");
  });
  vm.save();
  ASSERT_EQ(vm.fileURL(), dir / "tune.varkoon");
  EXPECT_FALSE(vm.hasUnsavedChanges());

  vm.addNote(64, 8);
  EXPECT_TRUE(vm.hasUnsavedChanges());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !vm.hasUnsavedChanges(); }, patience));
  EXPECT_EQ(notesIn(dir / "tune.varkoon"), 2u);
  EXPECT_EQ(notesIn(dir / "Autosave.varkoon"), 2u);
}

// "Save" in the discard alert of an untitled song asks for a file; cancelling
// that panel keeps the song.
TEST_F(RealPortsTest, CancelledSavePanelInsideTheDiscardAlertKeepsTheSong) {
  vm.addNote(60, 0);
  QString proposed;
  whenModal<QMessageBox>([&](QMessageBox& alert) {
    whenModal<QFileDialog>([&](QFileDialog& panel) {
      proposed = panel.findChild<QLineEdit*>("fileNameEdit")->text();
      QMetaObject::invokeMethod(&panel, "reject");
    });
    for (QAbstractButton* button : alert.buttons())
      if (button->text() == "Save") button->click();
  });
  vm.newProject();
  EXPECT_EQ(proposed, "Untitled.varkoon");
  EXPECT_EQ(vm.editedNotes().size(), 1u);
  EXPECT_TRUE(vm.hasUnsavedChanges());
}

TEST_F(RealPortsTest, OpenPanelOpensTheChosenDocument) {
  Project song;
  song.tempo = 144;
  const auto path = dir / "song.varkoon";
  ASSERT_EQ(atomicWrite(path, project_store::encode(song)), std::nullopt);
  whenModal<QFileDialog>([&](QFileDialog& panel) {
    panel.selectFile(QString::fromStdString(path.string()));
    QMetaObject::invokeMethod(&panel, "accept");
  });
  vm.open();
  EXPECT_EQ(vm.fileURL(), path);
  EXPECT_EQ(vm.project().tempo, 144);
}

Project oneShortBar(bool loop) {
  Project song;
  song.tempo = 300;  // one bar lasts 0.8 s
  song.bars = 1;
  song.loop = loop;
  song.channels[0].notesToEdit(0).push_back(Note{.pitch = 60, .start = 0, .length = 16});
  return song;
}

struct ShortSongTest : RealPortsTest {
  ShortSongTest() : RealPortsTest(oneShortBar(false)) {}
};

TEST_F(ShortSongTest, PlaybackEndsByItselfAndALoopKeepsGoing) {
  vm.play();
  ASSERT_TRUE(vm.isPlaying());
  EXPECT_TRUE(QTest::qWaitFor([&] { return vm.playhead() > 0; }, patience));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !vm.isPlaying(); }, patience));
  EXPECT_EQ(vm.playhead(), -1);

  vm.toggleLoop();
  vm.play();
  int64_t highest = 0;
  bool wrapped = false;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        wrapped = wrapped || (highest >= 12 && vm.playhead() < highest);
        highest = std::max(highest, vm.playhead());
        return wrapped;
      },
      patience));
  EXPECT_TRUE(vm.isPlaying());
  vm.stop();
}

}  // namespace
}  // namespace varkoon
