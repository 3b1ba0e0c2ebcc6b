/*
 * Checks the shared font and the label built on it: upper-case display, letter spacing, colour,
 * and agreement between the widget and the free drawing function. Text widths are compared through
 * font metrics, while painting is checked on rendered images.
 */
#include "ui/widgets/PixelLabel.hpp"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>

#include "ui/widgets/Palette.hpp"
#include "ui/widgets/PixelFont.hpp"
#include "ui/widgets/support/WidgetProbe.hpp"

namespace varkoon {
namespace {

TEST(PixelFont, IsMonospacedBoldAtThePointSizeWithoutSpacing) {
  const QFont font = pixelFont(9);
  // QFontInfo describes the font Qt really matched, so a missing family fails here instead of
  // being replaced unnoticed.
  const QFontInfo info(font);
  EXPECT_EQ(info.family(), "DejaVu Sans Mono");
  EXPECT_TRUE(info.fixedPitch());
  EXPECT_EQ(info.weight(), QFont::Bold);
  EXPECT_EQ(info.pixelSize(), 9);
  EXPECT_EQ(font.letterSpacing(), 0);
}

TEST(PixelLabel, ShowsUpperCaseAndKeepsTheStoredText) {
  PixelLabel label("Vol", 10, Palette::textDim);
  EXPECT_EQ(label.text(), "Vol");
  EXPECT_EQ(label.displayText(), "VOL");
  label.setText("1/16");
  EXPECT_EQ(label.displayText(), "1/16");
}

TEST(PixelLabel, WidensEveryLetterByOnePointTwo) {
  const PixelLabel label("Vol", 10, Palette::text);
  EXPECT_EQ(label.font().letterSpacingType(), QFont::AbsoluteSpacing);
  EXPECT_NEAR(label.font().letterSpacing(), 1.2, 1.0 / 64);  // Qt keeps 1/64 pixel steps
  const qreal plain = QFontMetricsF(pixelFont(10)).horizontalAdvance("VOL");
  const qreal spaced = QFontMetricsF(label.font()).horizontalAdvance("VOL");
  // Three letters add 3 x 1.2 = 3.6 points, since the spacing follows the last letter too.
  EXPECT_NEAR(spaced - plain, 3 * 1.2, 0.5);
  EXPECT_GE(label.sizeHint().width(), spaced);
  // Together with the check above this means the hint is the spaced width rounded up to a whole
  // point.
  EXPECT_LT(label.sizeHint().width(), spaced + 1);
}

TEST(PixelLabel, PaintsOnlyInItsColour) {
  PixelLabel label("Bars", 10, Palette::accent(ChannelKind::pulse2));
  const QImage image = testkit::renderWidget(label);
  int opaque = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      // Smoothed glyph edges are partly transparent and may lose colour precision when
      // premultiplied, so full pixels alone are compared.
      if (pixel.alpha() == 255) {
        ++opaque;
        EXPECT_EQ(pixel, Palette::accent(ChannelKind::pulse2));
      }
    }
  // Without a minimum count, a label that painted nothing would pass the loop.
  EXPECT_GT(opaque, 20);
}

TEST(PixelLabel, CanvasDrawingMatchesTheLabelWidget) {
  PixelLabel label("c#4 Vol", 9, Palette::text);
  const QImage widget = testkit::renderWidget(label, 2);
  // Image equality covers size, format and pixels, so this image copies the format and ratio that
  // renderWidget uses.
  QImage drawn(widget.size(), QImage::Format_ARGB32_Premultiplied);
  drawn.setDevicePixelRatio(2);
  drawn.fill(Qt::transparent);
  QPainter painter(&drawn);
  drawPixelLabel(painter, QRectF(QPointF(0, 0), label.size()), Qt::AlignCenter, "c#4 Vol", 9, Palette::text);
  painter.end();
  EXPECT_EQ(drawn, widget);
}

}  // namespace
}  // namespace varkoon
