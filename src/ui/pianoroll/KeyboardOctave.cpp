#include "ui/pianoroll/KeyboardOctave.hpp"

#include <QPaintEvent>
#include <QPainter>
#include <QStringList>
#include <utility>

#include "model/NoiseVoiceKind.hpp"
#include "model/PitchRange.hpp"
#include "ui/pianoroll/PianoRollGeometry.hpp"
#include "ui/widgets/Observe.hpp"
#include "ui/widgets/Palette.hpp"
#include "ui/widgets/PixelFont.hpp"
#include "viewmodel/ProjectViewModel.hpp"
#include "viewmodel/live/KeyboardPiano.hpp"

namespace varkoon {
namespace {

QString nameOf(int64_t pitch) { return QString::fromStdString(pitch_range::name(pitch)); }

QString drumName(NoiseVoiceKind kind) {
  const auto label = noise_voice_kind::label(kind);
  return QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size())).toLower();
}

// The keys by their places on a US keyboard; other layouts play the same places.
QString melodicKeys(int64_t base) {
  return QStringLiteral(
             "Keyboard piano\n"
             "Z X C V B N M , . /  play %1 to %2, with S D G H J L ; for the black keys\n"
             "Q W E R T Y U I O P [ ]  play %3 to %4, with 2 3 5 6 7 9 0 =\n"
             "Page Up, Page Down: an octave up or down")
      .arg(nameOf(base), nameOf(base + 16), nameOf(base + 12), nameOf(base + 31));
}

// Z, X, C and V by their evdev codes.
QString drumKeys() {
  QStringList keys;
  for (const auto& [code, letter] : {std::pair{44u, 'Z'}, {45u, 'X'}, {46u, 'C'}, {47u, 'V'}})
    if (const auto drum = KeyboardPiano::drum(code); drum && noise_voice_kind::fromRaw(*drum))
      keys.append(QStringLiteral("%1 %2").arg(QChar(letter), drumName(*noise_voice_kind::fromRaw(*drum))));
  return "Keyboard piano: " + keys.join(", ");
}

}  // namespace

KeyboardOctave::KeyboardOctave(ProjectViewModel& vm, QWidget* parent) : QWidget(parent), vm_(vm) {
  observe(*this, {&vm.liveInput().changed().keyboardPiano, &vm.changed().selectedChannelIndex, &vm.liveInput().pianoBaseChanged()},
          [this] { refresh(); });
  refresh();
}

void KeyboardOctave::refresh() {
  const bool drums = vm_.selectedChannel().kind == ChannelKind::noise;
  if (!vm_.liveInput().keyboardPiano()) {
    text_.clear();
    setToolTip("Keyboard piano off (Edit menu)");
  } else if (drums) {
    text_ = "ZXCV";
    setToolTip(drumKeys());
  } else {
    text_ = "Z=" + nameOf(vm_.liveInput().pianoBase());
    setToolTip(melodicKeys(vm_.liveInput().pianoBase()));
  }
  update();
}

void KeyboardOctave::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), Palette::background);
  drawPixelLabel(painter, QRectF(rect()).adjusted(0, 0, -6, 0), Qt::AlignRight | Qt::AlignVCenter, text_, 9,
                 Palette::textDim);
}

}  // namespace varkoon
