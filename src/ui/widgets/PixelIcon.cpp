/*
 * Keeps its own copy of a glyph's rows and paints one square for each X. The glyph and the pixel
 * size together fix the widget's size.
 */
#include "ui/widgets/PixelIcon.hpp"

#include <QPainter>
#include <cmath>

namespace varkoon {

PixelIcon::PixelIcon(Glyph glyph, qreal pixel, QColor color, QWidget* parent)
    : QWidget(parent), pixel_(pixel), color_(color) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setGlyph(glyph);
}

void PixelIcon::setGlyph(Glyph glyph) {
  // Copied because a Glyph is just a view, whose rows may be gone by the next paint. The size is
  // set afterwards, as sizeHint() reads rows_.
  rows_.assign(glyph.begin(), glyph.end());
  setFixedSize(sizeHint());
  update();
}

void PixelIcon::setColor(QColor color) {
  if (color == color_) return;
  color_ = color;
  update();
}

// The first row sets the width, so a longer row below it would be cut off at the widget's edge.
int PixelIcon::columns() const { return rows_.empty() ? 0 : static_cast<int>(rows_.front().size()); }

QSize PixelIcon::sizeHint() const {
  // Rounded to whole points: 7 rows at 1.5 make 10.5, so 11.
  return {static_cast<int>(std::lround(pixel_ * columns())),
          static_cast<int>(std::lround(pixel_ * static_cast<qreal>(rows_.size())))};
}

void PixelIcon::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  for (size_t r = 0; r < rows_.size(); ++r)
    for (size_t c = 0; c < rows_[r].size(); ++c)
      if (rows_[r][c] == 'X')
        painter.fillRect(QRectF(static_cast<qreal>(c) * pixel_, static_cast<qreal>(r) * pixel_, pixel_, pixel_),
                         color_);
}

}  // namespace varkoon
