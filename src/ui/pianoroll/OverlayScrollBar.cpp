/*
 * Mirrors the area's own bar in a second bar laid over the area's edge. Range and steps flow one
 * way, from the area's bar, while the position flows both ways; setting an unchanged value emits
 * nothing, which ends the loop.
 */
#include "ui/pianoroll/OverlayScrollBar.hpp"

#include <QAbstractScrollArea>
#include <QEvent>

namespace varkoon {
namespace {

QScrollBar& barOf(QAbstractScrollArea& area, Qt::Orientation orientation) {
  return *(orientation == Qt::Vertical ? area.verticalScrollBar() : area.horizontalScrollBar());
}

}  // namespace

OverlayScrollBar::OverlayScrollBar(QAbstractScrollArea& area, Qt::Orientation orientation)
    : QScrollBar(orientation, &area), area_(area), source_(barOf(area, orientation)) {
  if (orientation == Qt::Vertical) {
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  } else {
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  }
  connect(&source_, &QScrollBar::rangeChanged, this, &OverlayScrollBar::follow);
  connect(&source_, &QScrollBar::valueChanged, this, &QScrollBar::setValue);
  connect(this, &QScrollBar::valueChanged, &source_, &QScrollBar::setValue);
  area.installEventFilter(this);
  // The signals report later changes only, so the present range is copied by hand.
  follow(source_.minimum(), source_.maximum());
  place();
}

bool OverlayScrollBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &area_ && event->type() == QEvent::Resize) place();
  return false;
}

void OverlayScrollBar::follow(int minimum, int maximum) {
  // The range goes before the value, since setValue clamps to it.
  setRange(minimum, maximum);
  setPageStep(source_.pageStep());
  setSingleStep(source_.singleStep());
  setValue(source_.value());
  setVisible(maximum > minimum);
  raise();
}

void OverlayScrollBar::place() {
  const QRect area = area_.rect();
  const QSize hint = sizeHint();
  if (orientation() == Qt::Vertical) {
    // QRect::right() is the last pixel inside, hence the 1: an area 200 wide with a 12-wide bar
    // puts it at 188.
    setGeometry(area.right() + 1 - hint.width(), 0, hint.width(), area.height());
  } else {
    setGeometry(0, area.bottom() + 1 - hint.height(), area.width(), hint.height());
  }
  raise();
}

}  // namespace varkoon
