/*
 * Builds the fonts in layers: the family is looked up, pixelFont() adds weight and size, and
 * pixelLabelFont() adds letter spacing. drawPixelLabel() joins that face with the upper-case text.
 */
#include "ui/widgets/PixelFont.hpp"

#include <QFontDatabase>
#include <QPainter>
#include <algorithm>

namespace varkoon {
namespace {

QString monospacedFamily() {
  const QString preferred = QStringLiteral("DejaVu Sans Mono");
  if (QFontDatabase::hasFamily(preferred)) return preferred;
  return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
}

}  // namespace

QFont pixelFont(qreal size) {
  // Looked up at the first call and kept for the rest of the run.
  static const QString family = monospacedFamily();
  QFont font(family);
  font.setStyleHint(QFont::Monospace);
  font.setFixedPitch(true);
  font.setWeight(QFont::Bold);
  // Qt wants a pixel size above zero: 9.6 becomes 10, and 0.3 rounds to 0 and is raised to 1.
  font.setPixelSize(std::max(1, qRound(size)));
  return font;
}

QFont pixelLabelFont(qreal size) {
  QFont font = pixelFont(size);
  font.setLetterSpacing(QFont::AbsoluteSpacing, pixelLetterSpacing);
  return font;
}

// Upper case can be longer than the source (ß becomes SS), so measure the converted text.
QString pixelLabelText(const QString& text) { return text.toUpper(); }

void drawPixelLabel(QPainter& painter, const QRectF& rect, Qt::Alignment alignment,
                    const QString& text, qreal size, const QColor& color) {
  painter.save();
  painter.setFont(pixelLabelFont(size));
  painter.setPen(color);
  painter.drawText(rect, static_cast<int>(alignment), pixelLabelText(text));
  painter.restore();
}

}  // namespace varkoon
