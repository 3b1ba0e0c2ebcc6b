/*
 * Paints a level as a row of cells and turns pointer positions and arrow keys into proposed
 * levels. Both kinds of input end in onChange_, while value_ changes only through setValue, so the
 * picture follows the owner's answer and not the pointer. held_ ties moves to a press that began
 * on the bar.
 */
#include "ui/widgets/VolumeBar.hpp"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <utility>

#include "ui/widgets/KeyboardFocus.hpp"
#include "ui/widgets/Palette.hpp"

namespace varkoon {
namespace {
constexpr int barHeight = 10;
constexpr qreal cellGap = 1;
constexpr int hintCellWidth = 8;
}  // namespace

VolumeBar::VolumeBar(int value, QColor accent, std::function<void(int)> onChange, int steps, QWidget* parent)
    : QWidget(parent), value_(value), accent_(accent), onChange_(std::move(onChange)), steps_(std::max(0, steps)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(barHeight);
  takeTabFocus(*this);
}

bool VolumeBar::event(QEvent* event) { return claimArrowKeys(*event) || QWidget::event(event); }

void VolumeBar::keyPressEvent(QKeyEvent* event) {
  const int direction = arrowStep(*event);
  if (direction == 0) return QWidget::keyPressEvent(event);
  // Counts from value_, so repeated keys propose the same level until the owner calls setValue. At
  // an end the clamped level is still reported: 15 of 15 with +1 gives 15 again.
  if (onChange_) onChange_(std::clamp(value_ + direction, 0, steps_));
}

void VolumeBar::setValue(int value) {
  if (value == value_) return;
  value_ = value;
  update();
}

void VolumeBar::setAccent(QColor accent) {
  if (accent == accent_) return;
  accent_ = accent;
  update();
}

int VolumeBar::levelAt(qreal x, qreal width, int steps) {
  if (steps <= 0) return 0;
  const qreal cell = width / steps;
  // On a bar 150 wide with 15 steps a cell is 10: x = 0 gives 0, x = 0.5 gives 1, x = 10 gives 1
  // and x = 10.5 gives 2. The floor of one point per cell also keeps a zero width from dividing by
  // zero.
  const qreal level = std::ceil(x / std::max(cell, 1.0));
  // Clamp while still floating, so a far-off pointer cannot overflow an int.
  return static_cast<int>(std::max(std::min(level, static_cast<qreal>(steps)), 0.0));
}

QSize VolumeBar::sizeHint() const { return {steps_ * hintCellWidth, barHeight}; }

QSize VolumeBar::minimumSizeHint() const { return {0, barHeight}; }

void VolumeBar::paintEvent(QPaintEvent*) {
  if (steps_ == 0) return;
  // There is one gap fewer than there are cells: 15 cells on 164 points leave (164 - 14) / 15 = 10
  // each. At 14 points or less nothing remains for the cells, and nothing is drawn.
  const qreal cellWidth = (width() - cellGap * (steps_ - 1)) / steps_;
  if (cellWidth <= 0) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  for (int i = 0; i < steps_; ++i)
    painter.fillRect(QRectF(i * (cellWidth + cellGap), 0, cellWidth, height()),
                     i < value_ ? accent_ : Palette::line);
}

void VolumeBar::report(qreal x) const {
  if (onChange_) onChange_(levelAt(x, width(), steps_));
}

void VolumeBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return event->ignore();
  held_ = true;
  report(event->position().x());
}

void VolumeBar::mouseMoveEvent(QMouseEvent* event) {
  // The button state is tested besides held_, so a release that never arrived does not leave the
  // bar following the pointer.
  if (!held_ || !event->buttons().testFlag(Qt::LeftButton)) return event->ignore();
  report(event->position().x());
}

void VolumeBar::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return event->ignore();
  held_ = false;
}

}  // namespace varkoon
