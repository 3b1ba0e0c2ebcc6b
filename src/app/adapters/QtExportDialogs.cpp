/*
 * Asks what an export needs to know and shows how far it has come. The questions are modal: they
 * block in exec(), and dismissing one gives nullopt or false. SettingsForm builds the settings
 * controls and reads them back, while the strings of fileType also serve as keys from a chosen
 * filter to its format. Progress works differently: showProgress returns at once, setProgress
 * moves the bar and hideProgress deletes the dialog. progress_ is the only state kept between
 * calls, and it may be null at any of them.
 */
#include "app/adapters/QtExportDialogs.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>

#include "app/adapters/FilePanels.hpp"
#include "ui/panels/TransportStatus.hpp"
#include "ui/panels/TransportView.hpp"
#include "ui/window/MainView.hpp"

namespace varkoon {
namespace {

QString qt(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// "FLAC (*.flac)"
QString fileType(AudioFormat format) {
  // chooseAudioLocation finds the format again by comparing this text, so no two formats may share
  // it.
  return qt(audio_format::label(format)) + " (*." + qt(audio_format::extension(format)) + ")";
}

// The bar counts whole steps, so it moves by a tenth of a percent at the least.
constexpr int progressSteps = 1000;

// The settings dialog's controls; loops and fade only matter, and are only
// enabled, for Loops and fade.
struct SettingsForm {
  // The dialog is the parent of all these controls and deletes them, so the pointers are good only
  // as long as it lives.
  QComboBox* mode;
  QSpinBox* passes;
  QDoubleSpinBox* fade;
  QCheckBox* stems;
  QLabel* loopOffNote;
  QLabel* loopPointsNote;
  QLabel* inexactLoopNote;

  SettingsForm(QDialog& dialog, const ExportSettings& proposed, const std::string& loopPoints) {
    auto* const form = new QFormLayout(&dialog);
    mode = new QComboBox(&dialog);
    mode->setObjectName("mode");
    for (const ExportMode m : export_mode::allCases) mode->addItem(qt(export_mode::label(m)));
    // The enum's value serves as the index here and in settings(), so allCases must list the modes
    // in the order of their values, from 0.
    mode->setCurrentIndex(static_cast<int>(proposed.mode));
    passes = new QSpinBox(&dialog);
    passes->setObjectName("loops");
    // The range comes before the value, because setValue clamps to the range in force, which is 0
    // to 99 in a new spin box.
    passes->setRange(ExportSettings::minPasses, ExportSettings::maxPasses);
    passes->setValue(proposed.passes);
    fade = new QDoubleSpinBox(&dialog);
    fade->setObjectName("fade");
    fade->setRange(0, ExportSettings::maxFadeSeconds);
    // Rounds the value too: a proposed fade of 2.54 s comes back from settings() as 2.5 even if
    // nobody touches it.
    fade->setDecimals(1);
    fade->setSingleStep(0.5);
    fade->setSuffix(" s");
    fade->setValue(proposed.fadeSeconds);
    stems = new QCheckBox("One file per channel", &dialog);
    stems->setObjectName("stems");
    stems->setChecked(proposed.stems);
    loopOffNote = new QLabel("The song's loop is off, so this exports one pass.", &dialog);
    loopOffNote->setObjectName("loopOffNote");
    loopPointsNote = new QLabel(qt(loopPoints), &dialog);
    loopPointsNote->setObjectName("loopPointsNote");
    loopPointsNote->setTextInteractionFlags(Qt::TextSelectableByMouse);  // the numbers are copied by hand
    // The file dialog proposes the last format, so the warning follows that one.
    inexactLoopNote = new QLabel(qt(inexactLoopWarning), &dialog);
    inexactLoopNote->setObjectName("inexactLoopNote");
    inexactLoopNote->setWordWrap(true);
    // An empty text stands for a song whose loop is off. It decides which of the two notes the
    // seamless mode shows.
    const bool songLoops = !loopPoints.empty();
    form->addRow("Mode", mode);
    form->addRow("", loopOffNote);
    form->addRow("", loopPointsNote);
    form->addRow("", inexactLoopNote);
    form->addRow("Loops", passes);
    form->addRow("Fade-out", fade);
    form->addRow("Stems", stems);
    // Enables and shows what fits the chosen mode. It captures this, so the form must not be moved
    // or copied away while the combo box can still change.
    const auto follow = [this, songLoops, format = proposed.format] {
      const auto chosen = static_cast<ExportMode>(mode->currentIndex());
      passes->setEnabled(chosen == ExportMode::loopsAndFade);
      fade->setEnabled(chosen == ExportMode::loopsAndFade);
      loopOffNote->setVisible(chosen == ExportMode::seamless && !songLoops);
      loopPointsNote->setVisible(chosen == ExportMode::seamless && songLoops);
      inexactLoopNote->setVisible(loopsInexactly(chosen, format));
    };
    QObject::connect(mode, &QComboBox::currentIndexChanged, &dialog, follow);
    // The index was set before the connection was made, so the first state has to be applied by
    // hand.
    follow();
  }

  // Overwrites only what the form has controls for; the other fields, such as the format, pass
  // through from the proposal.
  ExportSettings settings(ExportSettings proposed) const {
    proposed.mode = static_cast<ExportMode>(mode->currentIndex());
    proposed.passes = passes->value();
    proposed.fadeSeconds = fade->value();
    proposed.stems = stems->isChecked();
    return proposed;
  }
};

void prepareSavePanel(QFileDialog& dialog, const std::string& proposedName) {
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // Accepts a name that doesn't exist yet.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.selectFile(qt(proposedName));
}

// A save panel offering one file type.
std::optional<std::filesystem::path> chooseLocationOfType(const char* title, const char* type, const char* suffix,
                                                          const std::string& proposedName) {
  QFileDialog dialog(QApplication::activeWindow(), title);
  prepareSavePanel(dialog, proposedName);
  dialog.setNameFilter(type);
  dialog.setDefaultSuffix(suffix);
  return chosenFile(dialog);
}

}  // namespace

QtExportDialogs::QtExportDialogs() = default;
// Takes a dialog that is still up along, so its Cancel button can't call back later.
QtExportDialogs::~QtExportDialogs() { hideProgress(); }

std::optional<ExportSettings> QtExportDialogs::chooseSettings(const ExportSettings& proposed, const std::string& loopPoints) {
  QDialog dialog(QApplication::activeWindow());
  dialog.setWindowTitle("Export");
  const SettingsForm form(dialog, proposed, loopPoints);
  auto* const buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  buttons->button(QDialogButtonBox::Ok)->setText("Export\u2026");
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  // The cast holds because SettingsForm installed a QFormLayout on this dialog; the form must
  // therefore be built before this line.
  static_cast<QFormLayout*>(dialog.layout())->addRow(buttons);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return form.settings(proposed);
}

std::optional<ExportDialogs::Location> QtExportDialogs::chooseAudioLocation(const std::string& proposedName,
                                                                           AudioFormat proposed, bool stems) {
  QFileDialog dialog(QApplication::activeWindow(), "Export");
  prepareSavePanel(dialog, proposedName);
  // With stems, the panel doesn't ask about an existing file of the chosen name; confirmReplacing
  // takes a whole list of files for that question.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, stems);
  QStringList types;
  for (const AudioFormat f : audio_format::allCases) types << fileType(f);
  dialog.setNameFilters(types);
  dialog.selectNameFilter(fileType(proposed));
  // A name typed without an extension gets the chosen type's own.
  const auto suffixFor = [](const QString& type) {
    for (const AudioFormat f : audio_format::allCases)
      if (fileType(f) == type) return qt(audio_format::extension(f));
    return QString();
  };
  // filterSelected reports only the user's later choices, so the suffix of the proposed type is
  // set up front.
  dialog.setDefaultSuffix(suffixFor(fileType(proposed)));
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                   [&dialog, suffixFor](const QString& type) { dialog.setDefaultSuffix(suffixFor(type)); });
  const auto path = chosenFile(dialog);
  if (!path) return std::nullopt;
  // types was filled in the order of allCases, so an index into one fits the other. indexOf gives
  // -1 for an unknown filter, and then the proposed format stands.
  const auto chosen = types.indexOf(dialog.selectedNameFilter());
  return Location{*path, chosen >= 0 ? audio_format::allCases[static_cast<size_t>(chosen)] : proposed};
}

bool QtExportDialogs::confirmReplacing(const std::vector<std::filesystem::path>& existing) {
  QStringList names;
  for (const auto& path : existing) names << QFile::decodeName(path.filename().c_str());
  // Needs at least one path, since front() of an empty vector is undefined. Only the first path's
  // folder is named, so the files should share one.
  const QString folder = QFile::decodeName(existing.front().parent_path().c_str());
  QMessageBox box(QMessageBox::Warning, "Varkoon",
                  existing.size() == 1 ? "A file the export writes already exists. Replace it?"
                                       : "Files the export writes already exist. Replace them?",
                  QMessageBox::NoButton, QApplication::activeWindow());
  box.setInformativeText("In " + folder + ":\n" + names.join("\n"));
  QPushButton* const replace = box.addButton("Replace", QMessageBox::DestructiveRole);
  QPushButton* const cancel = box.addButton(QMessageBox::Cancel);
  // Replacing loses the old files, so Enter cancels just as Escape does.
  box.setDefaultButton(cancel);
  box.setEscapeButton(cancel);
  box.exec();
  return box.clickedButton() == replace;
}

std::optional<std::filesystem::path> QtExportDialogs::chooseMidiLocation(const std::string& proposedName) {
  return chooseLocationOfType("Export MIDI", "MIDI (*.mid)", "mid", proposedName);
}

std::optional<std::filesystem::path> QtExportDialogs::chooseUgeLocation(const std::string& proposedName) {
  return chooseLocationOfType("Export for Game Boy", "hUGETracker song (*.uge)", "uge", proposedName);
}

bool QtExportDialogs::confirmUgeReport(const std::string& report) {
  QMessageBox box(QMessageBox::Information, "Varkoon", "Export for Game Boy (.uge)",
                  QMessageBox::NoButton, QApplication::activeWindow());
  box.setInformativeText(QString::fromStdString(report));
  QPushButton* const write = box.addButton("Export", QMessageBox::AcceptRole);
  QPushButton* const cancel = box.addButton(QMessageBox::Cancel);
  box.setDefaultButton(write);
  box.setEscapeButton(cancel);
  box.exec();
  return box.clickedButton() == write;
}

bool QtExportDialogs::confirmCancelToQuit() {
  QMessageBox box(QMessageBox::Warning, "Varkoon", "An export is still running. Cancel it and quit?",
                  QMessageBox::NoButton, QApplication::activeWindow());
  box.setInformativeText("The exported file will not be written.");
  QPushButton* const quit = box.addButton("Cancel Export and Quit", QMessageBox::DestructiveRole);
  QPushButton* const keep = box.addButton("Keep Exporting", QMessageBox::RejectRole);
  // Enter, Escape and closing the box all let the export go on; quitting takes the other button.
  box.setDefaultButton(keep);
  box.setEscapeButton(keep);
  box.exec();
  return box.clickedButton() == quit;
}

std::optional<std::filesystem::path> QtExportDialogs::chooseWavLocation(const std::string& proposedName) {
  QFileDialog dialog(QApplication::activeWindow(), "Export WAV");
  prepareSavePanel(dialog, proposedName);
  dialog.setNameFilter(fileType(AudioFormat::wav16));
  dialog.setDefaultSuffix("wav");
  return chosenFile(dialog);
}

void QtExportDialogs::showProgress(const std::string& fileName, std::function<void()> cancel) {
  // Deletes an earlier dialog before the pointer is overwritten, or it would stay open with
  // nothing left to close it.
  hideProgress();
  progress_ = new QProgressDialog("Exporting " + qt(fileName) + "\u2026", "Cancel", 0, progressSteps,
                                  QApplication::activeWindow());
  progress_->setWindowTitle("Varkoon");
  progress_->setWindowModality(Qt::NonModal);
  // Without this, Qt would hold the dialog back until it expects the work to take a while.
  progress_->setMinimumDuration(0);
  // With auto-close and auto-reset on, reaching the last step would hide the dialog; this way it
  // stays until hideProgress.
  progress_->setAutoClose(false);
  progress_->setAutoReset(false);
  QObject::connect(progress_, &QProgressDialog::canceled, progress_, std::move(cancel));
  progress_->show();
}

void QtExportDialogs::setProgress(double done) {
  // Rounds down: 0.25 gives step 250, and 0.9999 gives 999, so the bar is full only at 1. Once the
  // dialog is gone the call does nothing.
  if (progress_) progress_->setValue(static_cast<int>(done * progressSteps));
}

// The QPointer turns null when the dialog is deleted, here or by its parent window, so calling
// this twice just deletes null.
void QtExportDialogs::hideProgress() { delete progress_.data(); }

void QtExportDialogs::reportFinished(const std::string& message) {
  // Looks the status line up among the open windows at each call instead of keeping a pointer to
  // it. If no main window holds a MainView, the message is dropped.
  for (QWidget* const top : QApplication::topLevelWidgets()) {
    auto* const window = qobject_cast<QMainWindow*>(top);
    if (!window) continue;
    if (auto* const content = dynamic_cast<MainView*>(window->centralWidget()))
      content->transport()->status()->report(qt(message), reportMilliseconds);
  }
}

}  // namespace varkoon
