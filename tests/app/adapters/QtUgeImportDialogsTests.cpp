/*
 * Exports a small song to a .uge file and imports it again through the File menu and the real
 * dialogs. Tempo and pitch have to survive the round trip, so the exporter and the importer must
 * agree on the format. The outer handler is set up before item->trigger(), which returns only
 * after both dialogs are closed.
 */
#include "app/adapters/QtUgeImportDialogs.hpp"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <fstream>

#include "app/menus/ImportCommands.hpp"
#include "app/support/AppHarness.hpp"
#include "app/support/ModalDriver.hpp"
#include "audio/Songs.hpp"
#include "export/UgeExporter.hpp"
#include "export/UgeWriter.hpp"
#include "support/TempDir.hpp"

namespace varkoon {
namespace {

using testkit::whenModal;

TEST(QtUgeImportDialogs, FileImportGameBoySongMakesANewSongThroughTheRealDialogs) {
  testkit::TempDir dir;
  Project p = testkit::emptySong(4, true, 150);
  p.channels[0].notesToEdit(0) = {testkit::note(67, 4, 8)};
  std::ofstream(dir / "tune.uge", std::ios::binary)
      << uge::fileBytes(uge::planSong(p, "Tune", uge::gbStudioRate).value().song);
  testkit::AppHarness harness{std::nullopt};
  ASSERT_TRUE(harness.showActive());
  QAction* const item = harness.app->importCommands().importUge();
  ASSERT_TRUE(item);
  const auto actions = harness.window().menuBar()->actions().first()->menu()->actions();
  EXPECT_EQ(actions.indexOf(item), actions.indexOf(harness.app->importCommands().importMidi()) + 1);

  QStringList types;
  QString report;
  whenModal<QFileDialog>([&](QFileDialog& panel) {
    types = panel.nameFilters();
    panel.setDirectory(QString::fromStdString(dir.path().string()));
    panel.findChild<QLineEdit*>("fileNameEdit")->setText("tune.uge");
    // The report box follows once the panel is accepted, so its handler has to be waiting before
    // the accept below.
    whenModal<QMessageBox>([&](QMessageBox& box) {
      report = box.informativeText();
      box.accept();
    });
    QMetaObject::invokeMethod(&panel, "accept");
  });
  item->trigger();
  // A file dialog starts with its first filter, so this is the type a user sees unasked.
  EXPECT_EQ(types.first(), "hUGETracker song (*.uge *.UGE)");
  EXPECT_FALSE(report.isEmpty());
  const Project& song = harness.vm().project();
  EXPECT_EQ(song.tempo, 150);
  ASSERT_EQ(song.songNotes(0).size(), 1u);
  EXPECT_EQ(song.songNotes(0)[0].pitch, 67);
  EXPECT_TRUE(harness.vm().hasUnsavedChanges());
}

}  // namespace
}  // namespace varkoon
