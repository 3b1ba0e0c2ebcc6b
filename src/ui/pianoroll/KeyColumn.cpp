#include "ui/pianoroll/KeyColumn.hpp"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <utility>

#include "model/NoiseVoiceKind.hpp"
#include "model/PitchRange.hpp"
#include "ui/widgets/Palette.hpp"
#include "ui/widgets/PixelFont.hpp"
#include "viewmodel/ProjectViewModel.hpp"

namespace varkoon {
namespace {

constexpr double melodicLabelInset = 6;
constexpr double drumLabelInset = 8;

void fillBottomLine(QPainter& painter, const QRectF& row, const QColor& color) {
  painter.fillRect(QRectF(row.left(), row.bottom() - 1, row.width(), 1), color);
}

}  // namespace

KeyColumn::KeyColumn(ProjectViewModel& vm, std::function<PianoRollGeometry()> geometry, QWidget* parent)
    : QWidget(parent), vm_(vm), geometry_(std::move(geometry)) {}

QRectF KeyColumn::keyRow(int row) const {
  const PianoRollGeometry g = geometry_();
  return {0, g.rowTop(row), PianoRollGeometry::keyWidth, g.rowHeight};
}

void KeyColumn::paintEvent(QPaintEvent* event) {
  const PianoRollGeometry g = geometry_();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF dirty = QRectF(event->rect()).adjusted(0, -1, 0, 1);
  const int first = std::max(0, static_cast<int>(std::floor(dirty.top() / g.rowHeight)));
  const int last = std::min(g.largestRow(), static_cast<int>(std::floor(dirty.bottom() / g.rowHeight)));
  for (int row = first; row <= last; ++row) {
    if (g.isNoise) {
      paintDrumRow(painter, row, keyRow(row));
    } else {
      paintMelodicRow(painter, row, keyRow(row));
    }
  }
  painter.fillRect(QRectF(PianoRollGeometry::keyWidth - 1, 0, 1, g.gridHeight()), Palette::line);
}

void KeyColumn::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const PianoRollGeometry g = geometry_();
  const int64_t row = g.rowAt(event->position().y());
  if (row < 0 || row > g.largestRow()) return;
  sounding_ = true;
  vm_.audition(g.pitchOfRow(row));
}

void KeyColumn::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !sounding_) return;
  sounding_ = false;
  vm_.endAudition();
}

void KeyColumn::paintMelodicRow(QPainter& painter, int row, const QRectF& rect) const {
  const int64_t pitch = PianoRollGeometry::topPitch - row;
  const int64_t pitchClass = pitch % 12;
  const bool black = isBlackKey(pitch);
  painter.fillRect(rect, black ? Palette::well : Palette::panel);
  const bool isC = pitchClass == 0;
  if (isC || (pitchClass == 5 && !black)) {
    drawPixelLabel(painter, rect.adjusted(0, 0, -melodicLabelInset, 0), Qt::AlignRight | Qt::AlignVCenter,
                   QString::fromStdString(pitch_range::name(pitch)), 9, isC ? Palette::text : Palette::textDim);
  }
  fillBottomLine(painter, rect, isC ? Palette::line : Palette::withOpacity(Palette::line, 0.35));
}

void KeyColumn::paintDrumRow(QPainter& painter, int row, const QRectF& rect) const {
  painter.fillRect(rect, Palette::panel);
  if (const auto kind = noise_voice_kind::fromRaw(row)) {
    drawPixelLabel(painter, rect.adjusted(drumLabelInset, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromUtf8(noise_voice_kind::label(*kind).data(),
                                     static_cast<qsizetype>(noise_voice_kind::label(*kind).size())),
                   10, Palette::text);
  }
  fillBottomLine(painter, rect, Palette::line);
}

}  // namespace varkoon
