/*
 * Drives the MIDI import dialogs through real Qt widgets, first alone and then through the whole
 * app. The first test hands chooseSettings() a fake preview that spells out the settings it was
 * built from, so the label texts show which settings reached the window. The second writes a MIDI
 * file, triggers the menu item and checks the resulting song. In both, whenModal() has to be set
 * up before the call that opens the dialog, as that call returns only once the dialog is closed.
 */
#include "app/adapters/QtMidiImportDialogs.hpp"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>
#include <QTest>
#include <fstream>

#include "app/menus/ExportCommands.hpp"
#include "app/menus/ImportCommands.hpp"
#include "app/support/AppHarness.hpp"
#include "app/support/ModalDriver.hpp"
#include "import/MidiBytes.hpp"
#include "support/TempDir.hpp"

namespace varkoon {
namespace {

using midi_import::ImportSettings;
using testkit::whenModal;

// Throws the missing object name instead of handing back null, so callers can use the reference
// straight away.
template <class T>
T& child(QWidget& parent, const QString& name) {
  T* const found = parent.findChild<T*>(name);
  if (!found) throw std::runtime_error(name.toStdString());
  return *found;
}

// A preview that says what it was asked, so the labels show the settings.
ImportPreview echo(const ImportSettings& s) {
  ImportPreview p;
  for (size_t c = 0; c < 4; ++c) {
    p.channels[c].notes = s.source[c] ? "source " + std::to_string(*s.source[c]) : "nothing";
    p.channels[c].firstNote = "shift " + std::to_string(s.octaveShift[c]);
  }
  p.tempo = "Tempo 99";
  p.layout = std::to_string(s.patternBars) + " bars";
  return p;
}

TEST(QtMidiImportDialogs, TheWindowShowsItsPreviewsTellsEachChangeAndGivesTheChoice) {
  ImportSettings proposed;
  proposed.source = {0, 1, std::nullopt, 2};
  proposed.octaveShift = {1, 0, 0, 0};
  // Both endings make the same edits, so the rejected pass shows that changes already reported are
  // still not returned as a choice.
  for (const bool accept : {true, false}) {
    SCOPED_TRACE(accept);
    QtMidiImportDialogs dialogs;
    std::vector<ImportSettings> told;
    QStringList before, after;
    // Starts as true so that the check below can only pass if the callback ran and read the spin
    // box.
    bool noiseShiftEnabled = true;
    whenModal<QDialog>([&](QDialog& dialog) {
      const auto labels = [&] {
        QStringList texts;
        for (int c = 0; c < 4; ++c) texts << child<QLabel>(dialog, QString("info%1").arg(c)).text();
        return texts << child<QLabel>(dialog, "layout").text() << child<QLabel>(dialog, "tempo").text();
      };
      before = labels();
      noiseShiftEnabled = child<QSpinBox>(dialog, "shift3").isEnabled();
      // Index 0 is "no source", so track n sits at index n + 1: index 3 on the next line picks
      // track 2.
      child<QComboBox>(dialog, "source0").setCurrentIndex(0);
      child<QComboBox>(dialog, "source2").setCurrentIndex(3);
      child<QSpinBox>(dialog, "shift1").setValue(-2);
      child<QComboBox>(dialog, "patternBars").setCurrentIndex(0);
      child<QComboBox>(dialog, "priority2").setCurrentIndex(2);
      // Plays the caller's part: the window only reports a change, and the new preview has to be
      // pushed back to it. The test for empty guards back(), which is undefined on an empty
      // vector.
      if (!told.empty()) dialogs.showPreview(echo(told.back()));
      after = labels();
      accept ? dialog.accept() : dialog.reject();
    });
    const auto chosen = dialogs.chooseSettings({"Lead", "Bass", "Drums"}, proposed, echo(proposed),
                                               [&](const ImportSettings& s) { told.push_back(s); });
    // Qt's setters signal only a real change, so each of the five edits differs from the value
    // shown before it. The priority edit appears in no label but still counts.
    EXPECT_EQ(told.size(), 5u) << "once for each change";
    EXPECT_EQ(before, QStringList({"source 0 \u00b7 shift 1", "source 1 \u00b7 shift 0", "nothing \u00b7 shift 0",
                                   "source 2 \u00b7 shift 0", "4 bars", "Tempo 99"}));
    EXPECT_EQ(after, QStringList({"nothing \u00b7 shift 1", "source 1 \u00b7 shift -2", "source 2 \u00b7 shift 0",
                                  "source 2 \u00b7 shift 0", "1 bars", "Tempo 99"}));
    EXPECT_FALSE(noiseShiftEnabled);
    dialogs.showPreview(echo(proposed));  // a late one, with no window open, goes nowhere
    if (!accept) {
      EXPECT_FALSE(chosen);
      continue;
    }
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->source, (std::array<std::optional<size_t>, 4>{std::nullopt, 1, 2, 2}));
    EXPECT_EQ(chosen->octaveShift, (std::array<int, 4>{1, -2, 0, 0}));
    EXPECT_EQ(chosen->patternBars, 1);
    EXPECT_EQ(chosen->priority, (std::array{MonoPriority::top, MonoPriority::top, MonoPriority::lowest, MonoPriority::newest}));
  }
}

TEST(QtMidiImportDialogs, FileImportMidiMakesANewSongThroughTheRealDialogs) {
  testkit::TempDir dir;
  using namespace midi_bytes;
  const auto path = dir / "tune.mid";
  // The stream is a temporary, so the file is flushed and closed before the import reads it. The
  // second track plays on channel index 9, the percussion channel of General MIDI.
  std::ofstream(path, std::ios::binary) << file(1, 4, {{name("Lead"), on(0, 0, 72), off(4, 0, 72)},
                                                      {on(0, 9, 38), off(2, 9, 38)}});
  testkit::AppHarness harness{std::nullopt};
  ASSERT_TRUE(harness.showActive());
  QAction* const item = harness.app->importCommands().importMidi();
  ASSERT_TRUE(item);
  QMenu* const fileMenu = harness.window().menuBar()->actions().first()->menu();
  const auto actions = fileMenu->actions();
  EXPECT_EQ(actions.indexOf(item), actions.indexOf(harness.app->exportCommands().exportUge()) + 1);

  QString sourceShown;
  bool previewFollowed = false;
  whenModal<QFileDialog>([&](QFileDialog& panel) {
    panel.setDirectory(QString::fromStdString(dir.path().string()));
    child<QLineEdit>(panel, "fileNameEdit").setText("tune.mid");
    // Set up from inside the file panel's handler and before its accept, because accepting the
    // panel is what leads to the import window.
    whenModal<QDialog>([&](QDialog& window) {
      if (auto* const source = window.findChild<QComboBox*>("source0")) sourceShown = source->currentText();
      // The preview follows a change on the real main loop, inside the modal window.
      child<QSpinBox>(window, "shift0").setValue(1);
      // qWaitFor keeps the event loop turning while this callback is still running. Note 72 shows
      // as C5, so one octave up is 84, shown as C6.
      previewFollowed = QTest::qWaitFor([&] { return child<QLabel>(window, "info0").text().contains("first note C6"); }, 5000);
      window.accept();
    });
    // QFileDialog::accept() is protected, so it is invoked by name as a slot.
    QMetaObject::invokeMethod(&panel, "accept");
  });
  item->trigger();
  EXPECT_EQ(sourceShown, "Track 1 \"Lead\" \u2014 1 note, C5\u2013C5");
  EXPECT_TRUE(previewFollowed);
  const Project& song = harness.vm().project();
  ASSERT_EQ(song.songNotes(0).size(), 1u);
  EXPECT_EQ(song.songNotes(0)[0].pitch, 84);  // an octave up, as set in the window
  ASSERT_EQ(song.songNotes(3).size(), 1u);
  // The drum arrives as 1 and not as MIDI note 38, so its pitch is mapped rather than copied.
  EXPECT_EQ(song.songNotes(3)[0].pitch, 1);
  EXPECT_TRUE(harness.vm().hasUnsavedChanges());
}

}  // namespace
}  // namespace varkoon
