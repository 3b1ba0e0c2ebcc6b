#include "ui/widgets/PixelBorder.hpp"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace varkoon {

void paintPixelBorder(QPainter& painter, const QRectF& rect, const QColor& color, qreal width) {
  if (width <= 0 || rect.width() < width || rect.height() < width) return;
  // The ring between the rectangle and the rectangle inset by the width is
  // the outline stroked on the half-inset path with mitred (square) corners;
  // filled as a region it covers its corner pixels exactly, which Qt's
  // antialiased stroker does not.
  QPainterPath ring;
  ring.setFillRule(Qt::OddEvenFill);
  ring.addRect(rect);
  ring.addRect(rect.adjusted(width, width, -width, -width));
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(ring, color);
  painter.restore();
}

PixelBorderOverlay::PixelBorderOverlay(QWidget& target, QColor color, qreal width)
    : QWidget(&target), color_(color), width_(width) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  setGeometry(target.rect());
  target.installEventFilter(this);
  raise();
}

void PixelBorderOverlay::setColor(QColor color) {
  if (color == color_) return;
  color_ = color;
  update();
}

void PixelBorderOverlay::setLineWidth(qreal width) {
  if (width == width_) return;
  width_ = width;
  update();
}

bool PixelBorderOverlay::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parent()) {
    if (event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    // Children added later would otherwise be stacked above the border.
    if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished) raise();
  }
  return false;
}

void PixelBorderOverlay::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintPixelBorder(painter, rect(), color_, width_);
}

PixelBorderOverlay& pixelBorder(QWidget& target, QColor color, qreal width) {
  return *new PixelBorderOverlay(target, color, width);  // owned by target
}

}  // namespace varkoon
