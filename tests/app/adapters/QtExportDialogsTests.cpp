/*
 * Follows an export through its dialogs, from the settings to the note that it has finished. The
 * modal ones are answered by a callback left with whenModal before the blocking call; it finds
 * widgets by their object names, records what they show, fills them in and closes the dialog. The
 * progress display is not modal, so its test works on the widget directly after showProgress has
 * returned. The last two tests run the editor's window through AppHarness, one for the status line
 * and one for the shortcut.
 */
#include "app/adapters/QtExportDialogs.hpp"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "app/menus/ExportCommands.hpp"
#include "app/support/AppHarness.hpp"
#include "app/support/ModalDriver.hpp"
#include "support/TempDir.hpp"
#include "ui/panels/TransportStatus.hpp"
#include "ui/panels/TransportView.hpp"
#include "ui/pianoroll/PianoRollView.hpp"
#include "ui/song/SequencerStrip.hpp"
#include "ui/window/MainView.hpp"

namespace varkoon {
namespace {

using testkit::whenModal;

// Finds a descendant by type and object name, and throws the name when there is none, so callers
// use the reference without a null check. A widget with the right name but another type counts as
// missing. The caller has to spell out T, as it appears only in the return type.
template <class T>
T& child(QWidget& parent, const char* name) {
  T* const found = parent.findChild<T*>(name);
  if (!found) throw std::runtime_error(name);
  return *found;
}

// chooseSettings takes the text about the loop points as its second argument, and an empty text
// stands for a song whose loop is off. What the dialog enables and shows follows from that text,
// the mode and the format.
TEST(QtExportDialogs, TheSettingsDialogOffersTheModesAndGivesWhatWasChosen) {
  struct Case {
    const char* name;
    bool songLoops;
    AudioFormat format;
    int mode;
    bool accept;
    bool loopsEnabled, noteShown, loopPointsShown, inexactShown;
  };
  // Loops and fade can be edited in mode 2 but not in mode 1. Mode 1 shows one of two notes, the
  // loop points when the song loops or the loop-off note when it does not. The inexact note joins
  // the loop points for MP3 in mode 1 and stays hidden for MP3 in mode 2.
  const Case cases[] = {
      {"loops and fade", true, AudioFormat::ogg, 2, true, true, false, false, false},
      {"seamless", true, AudioFormat::ogg, 1, true, false, false, true, false},
      {"seamless with the loop off", false, AudioFormat::ogg, 1, true, false, true, false, false},
      {"seamless in MP3", true, AudioFormat::mp3, 1, true, false, false, true, true},
      {"loops and fade in MP3", true, AudioFormat::mp3, 2, true, true, false, false, false},
      {"cancelled", true, AudioFormat::ogg, 2, false, true, false, false, false},
  };
  const std::string loopPoints = "The loop starts at frame 88200 (2.000 s) and lasts 176400 frames.";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QStringList modes;
    bool loopsEnabled = false, fadeEnabled = false, noteShown = false, loopPointsShown = false, inexactShown = false;
    QString loopPointsText, inexactText;
    whenModal<QDialog>([&](QDialog& dialog) {
      auto& mode = child<QComboBox>(dialog, "mode");
      for (int i = 0; i < mode.count(); ++i) modes << mode.itemText(i);
      // The mode is set before anything is read, because it decides which fields are enabled and
      // which notes are shown.
      mode.setCurrentIndex(c.mode);
      // setValue also works on a disabled spin box. The seamless cases therefore carry 4 and 2.5
      // as well, and the checks at the end expect them back unchanged.
      child<QSpinBox>(dialog, "loops").setValue(4);
      child<QDoubleSpinBox>(dialog, "fade").setValue(2.5);
      child<QCheckBox>(dialog, "stems").setChecked(true);
      loopsEnabled = child<QSpinBox>(dialog, "loops").isEnabled();
      fadeEnabled = child<QDoubleSpinBox>(dialog, "fade").isEnabled();
      // isHidden tells the label's own state, whereas isVisible would also be false whenever a
      // parent is not on screen.
      noteShown = !child<QLabel>(dialog, "loopOffNote").isHidden();
      loopPointsShown = !child<QLabel>(dialog, "loopPointsNote").isHidden();
      loopPointsText = child<QLabel>(dialog, "loopPointsNote").text();
      inexactShown = !child<QLabel>(dialog, "inexactLoopNote").isHidden();
      inexactText = child<QLabel>(dialog, "inexactLoopNote").text();
      c.accept ? dialog.accept() : dialog.reject();
    });
    ExportSettings proposed;
    proposed.format = c.format;
    const auto chosen = QtExportDialogs().chooseSettings(proposed, c.songLoops ? loopPoints : "");
    EXPECT_EQ(modes, QStringList({"One pass", "Seamless loop", "Loops and fade"}));
    EXPECT_EQ(loopsEnabled, c.loopsEnabled);
    EXPECT_EQ(fadeEnabled, c.loopsEnabled);
    EXPECT_EQ(noteShown, c.noteShown);
    EXPECT_EQ(loopPointsShown, c.loopPointsShown);
    EXPECT_EQ(inexactShown, c.inexactShown);
    // Checked in every case, since the label keeps its text while it is hidden.
    EXPECT_TRUE(inexactText.contains("MP3 holds no loop points")) << inexactText.toStdString();
    if (c.loopPointsShown) {
      EXPECT_EQ(loopPointsText.toStdString(), loopPoints);
    }
    // A cancelled dialog gives nothing even though its fields were changed; going on to the next
    // case keeps the checks below from reading an empty optional.
    if (!c.accept) {
      EXPECT_FALSE(chosen);
      continue;
    }
    ASSERT_TRUE(chosen);
    // The index in the combo box is taken as the enum's value, so the list and ExportMode must
    // keep the same order.
    EXPECT_EQ(chosen->mode, static_cast<ExportMode>(c.mode));
    EXPECT_EQ(chosen->passes, 4);
    EXPECT_EQ(chosen->fadeSeconds, 2.5);
    EXPECT_TRUE(chosen->stems);
    EXPECT_EQ(chosen->format, c.format);
  }
}

// The file types name every format; a name typed without an extension takes
// the chosen type's, and the type picked comes back with the file.
TEST(QtExportDialogs, TheAudioPanelOffersEveryFormatAndTellsWhichWasPicked) {
  // The type is an index into the filter list checked below, counted from 0: 1 is WAV 24-bit, 2 is
  // FLAC and 4 is MP3. Ogg is proposed each time, so a matching result shows that the pick won
  // over the proposal. The name "loud.mp3" already has its extension and is kept.
  const struct {
    int type;
    const char* typed;
    const char* expected;
    AudioFormat format;
  } cases[] = {{1, "take", "take.wav", AudioFormat::wav24},
               {2, "take", "take.flac", AudioFormat::flac},
               {4, "loud.mp3", "loud.mp3", AudioFormat::mp3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    const testkit::TempDir dir;
    QStringList types;
    QString proposedName, proposedType;
    whenModal<QFileDialog>([&](QFileDialog& dialog) {
      types = dialog.nameFilters();
      proposedType = dialog.selectedNameFilter();
      auto& name = child<QLineEdit>(dialog, "fileNameEdit");
      proposedName = name.text();
      dialog.setDirectory(QString::fromStdString(dir.path().string()));
      // As a user's pick does: the box moves, then reports the choice.
      auto& type = child<QComboBox>(dialog, "fileTypeCombo");
      type.setCurrentIndex(c.type);
      // Qt emits these two signals only for a user's choice, not for setCurrentIndex, so they are
      // sent by hand.
      type.activated(c.type);
      type.textActivated(type.currentText());
      // The name goes in after the type, because Qt's dialog may change the extension in the field
      // when another type is picked.
      name.setText(c.typed);
      QMetaObject::invokeMethod(&dialog, "accept");
    });
    const auto location = QtExportDialogs().chooseAudioLocation("Untitled.ogg", AudioFormat::ogg, false);
    EXPECT_EQ(types, QStringList({"WAV 16-bit (*.wav)", "WAV 24-bit (*.wav)", "FLAC (*.flac)", "Ogg Vorbis (*.ogg)",
                                  "MP3 (*.mp3)"}));
    EXPECT_EQ(proposedType, "Ogg Vorbis (*.ogg)");
    EXPECT_EQ(proposedName, "Untitled.ogg");
    ASSERT_TRUE(location);
    EXPECT_EQ(location->path, dir / c.expected);
    EXPECT_EQ(location->format, c.format);
  }
  whenModal<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
  EXPECT_FALSE(QtExportDialogs().chooseAudioLocation("Untitled.wav", AudioFormat::wav16, false));
}

// With stems the panel's name is only the stems' base: the panel must not ask
// about it; the one question lists the stem files that exist.
TEST(QtExportDialogs, StemsAreAskedAboutByTheirOwnNames) {
  for (const bool stems : {false, true}) {
    SCOPED_TRACE(stems);
    // Starts as true, so the round with stems passes only if the callback ran and found the option
    // set.
    bool confirms = true;
    whenModal<QFileDialog>([&](QFileDialog& dialog) {
      confirms = !dialog.testOption(QFileDialog::DontConfirmOverwrite);
      dialog.reject();
    });
    QtExportDialogs().chooseAudioLocation("Untitled.ogg", AudioFormat::ogg, stems);
    EXPECT_EQ(confirms, !stems);
  }
  for (const bool replace : {false, true}) {
    SCOPED_TRACE(replace);
    QString text;
    whenModal<QMessageBox>([&](QMessageBox& box) {
      text = box.text() + "\n" + box.informativeText();
      // With replace true the condition picks the Replace button, with false the first button that
      // is not Replace. The return ends the loop there, so a box that is already closed gets no
      // second click.
      for (QAbstractButton* button : box.buttons())
        if ((button->text() == "Replace") == replace && box.buttonRole(button) != QMessageBox::InvalidRole) {
          button->click();
          return;
        }
    });
    EXPECT_EQ(QtExportDialogs().confirmReplacing({"/songs/a-pulse1.wav", "/songs/a-noise.wav"}), replace);
    // Both files lie in one folder, so it is named once and the files follow by their bare names.
    EXPECT_EQ(text, "Files the export writes already exist. Replace them?\nIn /songs:\na-pulse1.wav\na-noise.wav");
  }
}

// The panel has a single file type and completes the name, so "tune" comes back as tune.uge. The
// report is a separate question whose answer is a bool: Export gives true and the other button
// false.
TEST(QtExportDialogs, AGameBoyExportNamesAUgeFileAndShowsTheReportBeforeWriting) {
  const testkit::TempDir dir;
  QStringList types;
  whenModal<QFileDialog>([&](QFileDialog& dialog) {
    types = dialog.nameFilters();
    dialog.setDirectory(QString::fromStdString(dir.path().string()));
    child<QLineEdit>(dialog, "fileNameEdit").setText("tune");
    QMetaObject::invokeMethod(&dialog, "accept");
  });
  EXPECT_EQ(QtExportDialogs().chooseUgeLocation("Untitled.uge"), dir / "tune.uge");
  EXPECT_EQ(types, QStringList({"hUGETracker song (*.uge)"}));
  for (const bool write : {false, true}) {
    SCOPED_TRACE(write);
    QString text;
    whenModal<QMessageBox>([&](QMessageBox& box) {
      text = box.informativeText();
      for (QAbstractButton* button : box.buttons())
        if ((button->text() == "Export") == write) return button->click();
    });
    EXPECT_EQ(QtExportDialogs().confirmUgeReport("2 notes' vibrato is approximated."), write);
    EXPECT_EQ(text, "2 notes' vibrato is approximated.");
  }
}

TEST(QtExportDialogs, TheProgressDisplayLeavesTheEditorUsableAndCancels) {
  QtExportDialogs dialogs;
  int cancels = 0;
  dialogs.showProgress("song.flac", [&] { ++cancels; });
  // The adapter does not hand out its dialog, so the test looks for a visible one among the
  // application's top-level widgets.
  QProgressDialog* shown = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* p = qobject_cast<QProgressDialog*>(w); p && p->isVisible()) shown = p;
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->windowModality(), Qt::NonModal);
  EXPECT_EQ(shown->labelText(), "Exporting song.flac\u2026");
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  dialogs.setProgress(0.25);
  // The bar counts in thousandths, so a quarter of the work reads as 250.
  EXPECT_EQ(shown->value(), 250);
  QPushButton* const cancel = shown->findChild<QPushButton*>();
  ASSERT_NE(cancel, nullptr);
  cancel->click();
  EXPECT_EQ(cancels, 1);
  // A QPointer turns null when its object is deleted. The check below thus proves that
  // hideProgress has destroyed the dialog by the time it returns, and not merely hidden it; shown
  // must not be used after that.
  const QPointer<QProgressDialog> watched(shown);
  dialogs.hideProgress();
  EXPECT_TRUE(watched.isNull());
}

// The note stands in the transport's status line for a while; neither the
// piano roll nor the strip under it moves.
TEST(QtExportDialogs, AFinishedExportIsSaidInTheWindowWithoutAnAlert) {
  testkit::AppHarness harness{std::nullopt};
  ASSERT_TRUE(harness.showActive());
  auto& content = dynamic_cast<MainView&>(*harness.window().centralWidget());
  const auto places = [&] {
    return std::vector<QRect>{content.geometry(), content.pianoRoll()->geometry(), content.strip()->geometry()};
  };
  const auto before = places();
  // The adapter is given no window, so it has to find the open one by itself.
  QtExportDialogs().reportFinished("Exported song.flac (0:32)");
  EXPECT_EQ(content.transport()->status()->text(), "Exported song.flac (0:32)");
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  // Lets pending layout work run before the places are compared; without it a shift still waiting
  // in the queue would go unseen.
  QApplication::processEvents();
  EXPECT_EQ(places(), before);
}

TEST(QtExportDialogs, CtrlShiftEOpensTheExportWindow) {
  testkit::AppHarness harness{std::nullopt};
  ASSERT_TRUE(harness.showActive());
  harness.vm().addNote(60, 0);
  // Stays empty if no dialog opens, so comparing it with "Export" also proves that the key press
  // reached the command.
  QString title;
  whenModal<QDialog>([&](QDialog& dialog) {
    title = dialog.windowTitle();
    dialog.reject();
  });
  QTest::keyClick(&harness.window(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(title, "Export");
  EXPECT_EQ(harness.app->exportCommands().exportAudio()->shortcut(), QKeySequence("Ctrl+Shift+E"));
}

}  // namespace
}  // namespace varkoon
