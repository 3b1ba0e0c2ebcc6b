/*
 * Answers the modal panels of QtDialogs without a user. A test first leaves a callback with
 * whenModal and then makes the blocking call; the callback runs while the dialog is open, copies
 * what it shows into locals and closes it, and the results are checked once the call has returned.
 * The callback has to be in place first, because the call does not return while its dialog stays
 * open.
 */
#include "app/adapters/QtDialogs.hpp"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <fstream>

#include "app/adapters/SettingsFile.hpp"
#include "app/support/ModalDriver.hpp"
#include "support/TempDir.hpp"

namespace varkoon {
namespace {

using testkit::whenModal;

// A settings file of the test's own, empty: the dialogs start in Music or home.
struct TempSettings {
  // Declared before settings, since members are built in order and destroyed in reverse: the
  // folder is there before the file in it is named, and it outlives the SettingsFile.
  const testkit::TempDir folder;
  SettingsFile settings{folder / "Varkoon.conf"};
};

QStringList buttonTexts(const QMessageBox& box) {
  QStringList texts;
  for (const QAbstractButton* button : box.buttons()) texts << button->text();
  texts.sort();  // the platform's button layout decides where each one goes
  return texts;
}

// Three cases click a button and three leave the box another way. Return gives save because Save
// is the default button, while Escape and closing both give cancel, so dismissing the question
// never counts as discarding.
TEST(QtDialogs, DiscardAlertShowsItsTextsAndMapsEveryAnswer) {
  struct Case {
    const char* name;
    std::function<void(QMessageBox&)> answer;
    DiscardChoice expected;
  };
  // The inner lambda copies the pointer, as it runs long after clickNamed has returned; the text
  // it points to is a literal and stays valid.
  const auto clickNamed = [](const char* text) {
    return [text](QMessageBox& box) {
      for (QAbstractButton* button : box.buttons())
        if (button->text() == text) button->click();
    };
  };
  const Case cases[] = {
      {"Save", clickNamed("Save"), DiscardChoice::save},
      {"Discard", clickNamed("Discard"), DiscardChoice::discard},
      {"Cancel", clickNamed("Cancel"), DiscardChoice::cancel},
      {"Return takes the default", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); },
       DiscardChoice::save},
      {"Escape cancels", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }, DiscardChoice::cancel},
      {"closing cancels", [](QMessageBox& box) { box.reject(); }, DiscardChoice::cancel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QString title, text, informative, defaultButton;
    QStringList buttons;
    whenModal<QMessageBox>([&](QMessageBox& box) {
      title = box.windowTitle();
      text = box.text();
      informative = box.informativeText();
      buttons = buttonTexts(box);
      // A box may have no default button; the empty string then fails the comparison with "Save"
      // below instead of a null pointer being followed.
      defaultButton = box.defaultButton() ? box.defaultButton()->text() : QString();
      c.answer(box);
    });
    TempSettings config;
    QtDialogs dialogs(config.settings);
    EXPECT_EQ(dialogs.askToSaveChanges("Save changes to Untitled?", "Your changes will be lost."), c.expected);
    EXPECT_EQ(title, "Varkoon");
    EXPECT_EQ(text, "Save changes to Untitled?");
    EXPECT_EQ(informative, "Your changes will be lost.");
    EXPECT_EQ(buttons, QStringList({"Cancel", "Discard", "Save"}));
    EXPECT_EQ(defaultButton, "Save");
  }
}

// The third argument of confirm becomes the label of the confirming button. That button is also
// the default, so Return gives true, and the list of two labels shows that only Cancel stands
// beside it.
TEST(QtDialogs, ConfirmationNamesItsActionAndOnlyThatButtonConfirms) {
  const struct {
    const char* name;
    std::function<void(QMessageBox&)> answer;
    bool expected;
  } cases[] = {
      {"the action", [](QMessageBox& box) { box.defaultButton()->click(); }, true},
      {"Return takes the action", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); }, true},
      {"Escape cancels", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }, false},
      {"closing cancels", [](QMessageBox& box) { box.reject(); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QString text, informative;
    QStringList buttons;
    whenModal<QMessageBox>([&](QMessageBox& box) {
      text = box.text();
      informative = box.informativeText();
      buttons = buttonTexts(box);
      c.answer(box);
    });
    TempSettings config;
    QtDialogs dialogs(config.settings);
    EXPECT_EQ(dialogs.confirm("Remove 3 notes after bar 4?", "Undo brings them back.", "Remove"), c.expected);
    EXPECT_EQ(text, "Remove 3 notes after bar 4?");
    EXPECT_EQ(informative, "Undo brings them back.");
    EXPECT_EQ(buttons, QStringList({"Cancel", "Remove"}));
  }
}

TEST(QtDialogs, OpenPanelOffersTheFiltersAndExistingFilesOnly) {
  const testkit::TempDir dir;
  const auto song = dir / "song.varkoon";
  // The file has to exist, because a dialog in ExistingFile mode does not accept a name that is
  // not there.
  std::ofstream(song) << "{}";
  QStringList filters;
  QFileDialog::FileMode mode{};
  whenModal<QFileDialog>([&](QFileDialog& dialog) {
    filters = dialog.nameFilters();
    mode = dialog.fileMode();
    dialog.selectFile(QString::fromStdString(song.string()));
    // QFileDialog::accept is protected, but it is a slot, so it can be called by its name through
    // the meta-object.
    QMetaObject::invokeMethod(&dialog, "accept");
  });
  TempSettings config;
  QtDialogs dialogs(config.settings);
  EXPECT_EQ(dialogs.chooseFileToOpen(dialogs::openFilters), song);
  EXPECT_EQ(filters, QStringList({"Varkoon project (*.varkoon)", "JSON (*.json)", "All files (*)"}));
  EXPECT_EQ(mode, QFileDialog::ExistingFile);
}

TEST(QtDialogs, CancelledPanelsGiveNothing) {
  TempSettings config;
  QtDialogs dialogs(config.settings);
  whenModal<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
  EXPECT_EQ(dialogs.chooseFileToOpen(dialogs::openFilters), std::nullopt);
  // The second panel gets an answer of its own, left just before the call that opens it.
  whenModal<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
  EXPECT_EQ(dialogs.chooseSaveLocation("Untitled.varkoon", SaveType::project), std::nullopt);
}

TEST(QtDialogs, SavePanelProposesTheNameAndAddsAMissingExtension) {
  struct Case {
    SaveType type;
    const char* proposed;
    const char* filter;
    const char* typed;
    const char* expected;
  };
  // An extension is added only where it is missing: "tune" becomes tune.varkoon, while
  // "tune.varkoon" stays as typed and is not given a second one. The last case shows that the
  // extension follows the save type, as "take" becomes take.wav.
  const Case cases[] = {
      {SaveType::project, "Untitled.varkoon", "Varkoon project (*.varkoon)", "tune", "tune.varkoon"},
      {SaveType::project, "Untitled.varkoon", "Varkoon project (*.varkoon)", "tune.varkoon", "tune.varkoon"},
      {SaveType::wav, "tune.wav", "WAV audio (*.wav)", "take", "take.wav"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const testkit::TempDir dir;
    QString proposed;
    QStringList filters;
    whenModal<QFileDialog>([&](QFileDialog& dialog) {
      // This is the object name of the line edit in Qt's own file dialog; a native panel has no
      // such child to find.
      auto* const name = dialog.findChild<QLineEdit*>("fileNameEdit");
      ASSERT_NE(name, nullptr);
      // The proposal is read before the typed name replaces it in the same field.
      proposed = name->text();
      filters = dialog.nameFilters();
      dialog.setDirectory(QString::fromStdString(dir.path().string()));
      name->setText(c.typed);
      QMetaObject::invokeMethod(&dialog, "accept");
    });
    TempSettings config;
    QtDialogs dialogs(config.settings);
    EXPECT_EQ(dialogs.chooseSaveLocation(c.proposed, c.type), dir / c.expected);
    EXPECT_EQ(proposed, c.proposed);
    EXPECT_EQ(filters, QStringList({c.filter}));
  }
}

}  // namespace
}  // namespace varkoon

namespace varkoon {
namespace {

// Cancelling gives nullopt although the field still holds the offered "A", so a caller can tell a
// dismissed question from a name that was accepted unchanged.
TEST(QtDialogs, TextQuestionOffersTheTextAndGivesWhatWasTypedOrNothing) {
  TempSettings config;
  QtDialogs dialogs(config.settings);
  QString offered;
  testkit::whenModal<QInputDialog>([&](QInputDialog& dialog) {
    offered = dialog.textValue();
    dialog.setTextValue("Drums");
    dialog.accept();
  });
  EXPECT_EQ(dialogs.askForText("Rename Pattern", "Name:", "A"), "Drums");
  EXPECT_EQ(offered, "A");
  testkit::whenModal<QInputDialog>([](QInputDialog& dialog) { dialog.reject(); });
  EXPECT_EQ(dialogs.askForText("Rename Pattern", "Name:", "A"), std::nullopt);
}

}  // namespace
}  // namespace varkoon
