/*
 * Shows one line of text whose font is stored on the widget itself, so that measuring and painting
 * use the same face. The text is kept as given and converted whenever it is measured or drawn.
 */
#include "ui/widgets/PixelLabel.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>
#include <utility>

#include "ui/widgets/PixelFont.hpp"

namespace varkoon {

PixelLabel::PixelLabel(QString text, qreal size, QColor color, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), color_(color) {
  setFont(pixelLabelFont(size));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

QString PixelLabel::displayText() const { return pixelLabelText(text_); }

void PixelLabel::setText(QString text) {
  if (text == text_) return;
  text_ = std::move(text);
  // The size hint depends on the text, so the layout must ask again; a new colour needs just the
  // repaint.
  updateGeometry();
  update();
}

void PixelLabel::setColor(QColor color) {
  if (color == color_) return;
  color_ = color;
  update();
}

int PixelLabel::textWidth(const QString& text) const {
  // Rounded up, so a text 30.2 wide gets 31 and its last letter is not clipped.
  return static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(pixelLabelText(text))));
}

QSize PixelLabel::sizeHint() const {
  return {textWidth(text_), static_cast<int>(std::ceil(QFontMetricsF(font()).height()))};
}

void PixelLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setPen(color_);
  painter.drawText(rect(), Qt::AlignCenter, displayText());
}

}  // namespace varkoon
