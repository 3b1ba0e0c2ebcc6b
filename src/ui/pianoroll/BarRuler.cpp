/*
 * Numbers the bars above the piano roll and starts playback from the one clicked. It stores no
 * positions: barX() works them out from the roll's layout and scroll value, and painting and hit
 * testing both use it, so numbers and clickable areas agree. Scrolling and a changed bar count
 * cause repaints.
 */
#include "ui/pianoroll/BarRuler.hpp"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include "ui/pianoroll/PianoRollView.hpp"
#include "ui/widgets/Observe.hpp"
#include "ui/widgets/Palette.hpp"
#include "ui/widgets/PixelFont.hpp"
#include "viewmodel/ProjectViewModel.hpp"

namespace varkoon {

BarRuler::BarRuler(ProjectViewModel& vm, PianoRollView& roll, QWidget* parent)
    : QWidget(parent), vm_(vm), roll_(roll), shownBars_(vm.project().bars) {
  setFixedHeight(rulerHeight);
  setCursor(Qt::PointingHandCursor);
  setToolTip("Click a bar to play from it");
  // Of the song the ruler shows its bars alone.
  observe(*this, {&vm.changed().project}, [this] {
    if (vm_.project().bars == shownBars_) return;
    shownBars_ = vm_.project().bars;
    update();
  });
  const QScrollBar& bar = *roll.horizontalScrollArea()->horizontalScrollBar();
  connect(&bar, &QScrollBar::valueChanged, this, [this] { update(); });
  // The range can change while the scroll value stays the same.
  connect(&bar, &QScrollBar::rangeChanged, this, [this] { update(); });
}

double BarRuler::barX(int64_t bar) const {
  const double scrolled = roll_.horizontalScrollArea()->horizontalScrollBar()->value();
  return PianoRollGeometry::keyWidth + roll_.layout().x(bar * Project::ticksPerBar) - scrolled;
}

std::optional<int64_t> BarRuler::barAt(double x) const {
  if (x < PianoRollGeometry::keyWidth) return std::nullopt;
  // Going down from the last bar, the first start at or left of x decides; beyond the last bar's
  // end there is no hit.
  for (int64_t bar = vm_.project().bars - 1; bar >= 0; --bar)
    if (x >= barX(bar)) return x < barX(bar + 1) ? std::optional(bar) : std::nullopt;
  return std::nullopt;
}

void BarRuler::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), Palette::background);
  // Keeps a partly scrolled bar out of the space above the keys.
  painter.setClipRect(QRectF(PianoRollGeometry::keyWidth, 0, width(), height()));
  painter.setFont(pixelFont(9));
  for (int64_t bar = 0; bar < vm_.project().bars; ++bar) {
    const double x = barX(bar);
    const QRectF cell(x, 0, barX(bar + 1) - x, height());
    if (!cell.intersects(event->rect())) continue;
    painter.fillRect(QRectF(x, 0, 1, height()), Palette::line);
    painter.setPen(Palette::textDim);
    painter.drawText(cell.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QString::number(bar + 1));
  }
}

void BarRuler::mousePressEvent(QMouseEvent* event) {
  const auto bar = barAt(event->position().x());
  if (!bar || event->button() != Qt::LeftButton) return;
  // In song ticks: the third bar of the second slot is 1 * totalTicks() + 2 * ticksPerBar.
  vm_.playFrom(static_cast<int64_t>(vm_.songEditor().slot()) * vm_.project().totalTicks() + *bar * Project::ticksPerBar);
}

}  // namespace varkoon
