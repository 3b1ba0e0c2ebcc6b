#include "ui/pianoroll/KeyboardOctave.hpp"

#include <QPaintEvent>
#include <QPainter>
#include <QStringList>
#include <algorithm>
#include <utility>

#include "model/DrumSound.hpp"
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


// The keys by their places on a US keyboard; other layouts play the same places.
QString melodicKeys(int64_t base) {
  return QStringLiteral(
             "Keyboard piano\n"
             "Z X C V B N M , . /  play %1 to %2, with S D G H J L ; for the black keys\n"
             "Q W E R T Y U I O P [ ]  play %3 to %4, with 2 3 5 6 7 9 0 =\n"
             "Page Up, Page Down: an octave up or down")
      .arg(nameOf(base), nameOf(base + 16), nameOf(base + 12), nameOf(base + 31));
}

// The keys that play the drum rows, by their evdev codes, in the rows' order.
constexpr std::pair<uint32_t, char> drumLetters[] = {
    {44, 'Z'}, {45, 'X'}, {46, 'C'}, {47, 'V'}, {48, 'B'}, {49, 'N'}, {50, 'M'}, {51, ','},
    {52, '.'}, {53, '/'}, {30, 'A'}, {31, 'S'}, {32, 'D'}, {33, 'F'}, {34, 'G'}};

// Each key with the drum of the set it plays.
QString drumKeys(const std::vector<DrumSound>& set) {
  QStringList keys;
  for (const auto& [code, letter] : drumLetters)
    if (const auto row = KeyboardPiano::drum(code); row && *row < static_cast<int64_t>(set.size()))
      keys.append(QStringLiteral("%1 %2").arg(QChar(letter), QString::fromStdString(set[static_cast<size_t>(*row)].name).toLower()));
  return "Keyboard piano: " + keys.join(", ");
}

// The first four keys, and a "+" when the set has more.
QString drumKeysShort(size_t rows) {
  QString text;
  for (size_t i = 0; i < std::min<size_t>(rows, 4); ++i) text += QChar(drumLetters[i].second);
  return rows > 4 ? text + "+" : text;
}

}  // namespace

KeyboardOctave::KeyboardOctave(ProjectViewModel& vm, QWidget* parent) : QWidget(parent), vm_(vm) {
  // The project too: the noise channel's keys follow its drum set.
  observe(*this,
          {&vm.liveInput().changed().keyboardPiano, &vm.changed().selectedChannelIndex,
           &vm.liveInput().pianoBaseChanged(), &vm.changed().project},
          [this] { refresh(); });
  refresh();
}

void KeyboardOctave::refresh() {
  const QString before = text_;
  const bool drums = vm_.selectedChannel().kind == ChannelKind::noise;
  if (!vm_.liveInput().keyboardPiano()) {
    text_.clear();
    setToolTip("Keyboard piano off (Edit menu)");
  } else if (drums) {
    const auto& set = vm_.selectedChannel().drumSet();
    text_ = drumKeysShort(set.size());
    setToolTip(drumKeys(set));
  } else {
    text_ = "Z=" + nameOf(vm_.liveInput().pianoBase());
    setToolTip(melodicKeys(vm_.liveInput().pianoBase()));
  }
  if (text_ != before) update();
}

void KeyboardOctave::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), Palette::background);
  drawPixelLabel(painter, QRectF(rect()).adjusted(0, 0, -6, 0), Qt::AlignRight | Qt::AlignVCenter, text_, 9,
                 Palette::textDim);
}

}  // namespace varkoon
