/*
 * Lets the user pick a MIDI file and spread its sources over four channels, with a preview that
 * follows the choices. ImportForm fills its controls from the proposal, reads them back with
 * settings() and writes a preview into its labels with show(). While chooseSettings runs the
 * dialog, a change of a control calls the caller's changed function, which can answer through
 * showPreview. show_ links that call to the open form and is empty once the dialog has closed.
 */
#include "app/adapters/QtMidiImportDialogs.hpp"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/adapters/FilePanels.hpp"
#include "model/Project.hpp"

namespace varkoon {
namespace {

QString qt(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QString join(const ImportPreview::Channel& c) {
  // The notes part leads even when it is empty; the others join only when they hold text, so no
  // separator is left dangling.
  QStringList parts{qt(c.notes)};
  if (!c.firstNote.empty()) parts << qt(c.firstNote);
  if (!c.folded.empty()) parts << qt(c.folded);
  if (!c.overlapped.empty()) parts << qt(c.overlapped);
  if (!c.effects.empty()) parts << qt(c.effects);
  if (!c.leftOut.empty()) parts << qt(c.leftOut);
  return parts.join(" \u00b7 ");
}

// A channel's choice of the note it plays where its source plays several.
QComboBox* priorityChoice(QDialog& dialog, size_t channel, MonoPriority proposed) {
  auto* const choice = new QComboBox(&dialog);
  choice->setObjectName(QString("priority%1").arg(channel));
  for (const MonoPriority p : mono_priority::allCases) {
    // Makes the label from the raw value by raising its first letter: "last" would become "Last
    // note".
    const auto label = qt(mono_priority::rawValue(p));
    choice->addItem(label.left(1).toUpper() + label.mid(1) + " note");
  }
  // Set by enum value but read back by position in allCases, so the two orders must agree.
  choice->setCurrentIndex(static_cast<int>(proposed));
  return choice;
}

// The window's controls; `settings` reads them back.
struct ImportForm {
  // The arrays are indexed by the value of ChannelKind, which must therefore stay within 0 to 3.
  std::array<QComboBox*, 4> source{};
  std::array<QSpinBox*, 4> shift{};
  std::array<QComboBox*, 4> priority{};
  std::array<QLabel*, 4> info{};
  QComboBox* bars;
  QLabel* tempo;
  QLabel* layout;

  ImportForm(QDialog& dialog, const std::vector<std::string>& sources, const midi_import::ImportSettings& proposed) {
    auto* const column = new QVBoxLayout(&dialog);
    auto* const grid = new QGridLayout;
    column->addLayout(grid);
    grid->addWidget(new QLabel("Channel", &dialog), 0, 0);
    grid->addWidget(new QLabel("Source", &dialog), 0, 1);
    grid->addWidget(new QLabel("Octave", &dialog), 0, 2);
    grid->addWidget(new QLabel("Where notes overlap", &dialog), 0, 3);
    for (const ChannelKind k : channel_kind::allCases) {
      const auto c = static_cast<size_t>(k);
      // Row 0 holds the headings, so channel 0 goes into row 1.
      const int row = static_cast<int>(c) + 1;
      source[c] = new QComboBox(&dialog);
      source[c]->setObjectName(QString("source%1").arg(c));
      source[c]->addItem("Nothing");
      for (const auto& s : sources) source[c]->addItem(qt(s));
      // "Nothing" takes index 0, which moves the sources up by one: source 2 stands at index 3.
      source[c]->setCurrentIndex(proposed.source[c] ? static_cast<int>(*proposed.source[c]) + 1 : 0);
      shift[c] = new QSpinBox(&dialog);
      shift[c]->setObjectName(QString("shift%1").arg(c));
      shift[c]->setRange(-midi_import::maxOctaveShift, midi_import::maxOctaveShift);
      shift[c]->setValue(proposed.octaveShift[c]);
      // A disabled box keeps its value, and settings() still returns it.
      shift[c]->setEnabled(channel_kind::isMelodic(k));
      priority[c] = priorityChoice(dialog, c, proposed.priority[c]);
      info[c] = new QLabel(&dialog);
      info[c]->setObjectName(QString("info%1").arg(c));
      grid->addWidget(new QLabel(qt(channel_kind::label(k)), &dialog), row, 0);
      grid->addWidget(source[c], row, 1);
      grid->addWidget(shift[c], row, 2);
      grid->addWidget(priority[c], row, 3);
      grid->addWidget(info[c], row, 4);
    }
    auto* const choices = new QGridLayout;
    column->addLayout(choices);
    bars = new QComboBox(&dialog);
    bars->setObjectName("patternBars");
    for (const int64_t b : Project::barOptions) {
      // The number travels as item data, so settings() needn't parse the label.
      bars->addItem(QString("%1 bar%2").arg(b).arg(b == 1 ? "" : "s"), QVariant::fromValue(b));
      // If no option equals the proposal, the first one stays selected.
      if (b == proposed.patternBars) bars->setCurrentIndex(bars->count() - 1);
    }
    choices->addWidget(new QLabel("Pattern length", &dialog), 0, 0);
    choices->addWidget(bars, 0, 1);
    tempo = new QLabel(&dialog);
    tempo->setObjectName("tempo");
    layout = new QLabel(&dialog);
    layout->setObjectName("layout");
    column->addWidget(tempo);
    column->addWidget(layout);
  }

  midi_import::ImportSettings settings(midi_import::ImportSettings chosen) const {
    for (size_t c = 0; c < 4; ++c) {
      const int index = source[c]->currentIndex();
      // Undoes the shift by one: index 3 gives source 2, while 0 for "Nothing" and -1 for no
      // selection give nullopt.
      chosen.source[c] = index > 0 ? std::optional(static_cast<size_t>(index - 1)) : std::nullopt;
      chosen.octaveShift[c] = shift[c]->value();
      chosen.priority[c] = mono_priority::allCases[static_cast<size_t>(priority[c]->currentIndex())];
    }
    chosen.patternBars = bars->currentData().value<int64_t>();
    return chosen;
  }

  void show(const ImportPreview& preview) {
    for (size_t c = 0; c < 4; ++c) info[c]->setText(join(preview.channels[c]));
    tempo->setText(qt(preview.tempo));
    layout->setText(qt(preview.layout));
  }
};

}  // namespace

std::optional<std::filesystem::path> QtMidiImportDialogs::chooseMidiFile() {
  return chooseFileToOpen("Import MIDI", {"MIDI (*.mid *.midi *.MID)", "All files (*)"});
}

std::optional<midi_import::ImportSettings> QtMidiImportDialogs::chooseSettings(
    const std::vector<std::string>& sources, const midi_import::ImportSettings& proposed, const ImportPreview& preview,
    const SettingsChanged& changed) {
  QDialog dialog(QApplication::activeWindow());
  dialog.setWindowTitle("Import MIDI");
  ImportForm form(dialog, sources, proposed);
  form.show(preview);
  // Holds a reference to the local form, so it must be cleared before this method returns.
  show_ = [&form](const ImportPreview& newer) { form.show(newer); };
  // Connected only after the form is filled, so putting in the proposed values doesn't call
  // changed. Each call starts from the proposal and overlays all the controls.
  const auto refresh = [&] { changed(form.settings(proposed)); };
  for (size_t c = 0; c < 4; ++c) {
    QObject::connect(form.source[c], &QComboBox::currentIndexChanged, &dialog, refresh);
    QObject::connect(form.shift[c], &QSpinBox::valueChanged, &dialog, refresh);
    QObject::connect(form.priority[c], &QComboBox::currentIndexChanged, &dialog, refresh);
  }
  QObject::connect(form.bars, &QComboBox::currentIndexChanged, &dialog, refresh);
  auto* const buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  buttons->button(QDialogButtonBox::Ok)->setText("Import");
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  dialog.layout()->addWidget(buttons);
  const bool accepted = dialog.exec() == QDialog::Accepted;
  // Cleared on both ways out, accepted or not, before the form goes out of scope.
  show_ = nullptr;
  if (!accepted) return std::nullopt;
  return form.settings(proposed);
}

void QtMidiImportDialogs::showPreview(const ImportPreview& preview) {
  // A preview that arrives with no dialog open is dropped.
  if (show_) show_(preview);
}

}  // namespace varkoon
