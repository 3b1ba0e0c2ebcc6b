/*
 * Checks the glyph tables and the widget that draws them, where each character of a row is one
 * square of a given pixel size. Sizes are tested against columns and rows, then the drawing is
 * compared cell by cell at ratios 1 and 2. The last tests cover centring in a layout, an empty
 * glyph and changing glyph and colour after construction.
 */
#include "ui/widgets/PixelIcon.hpp"

#include <gtest/gtest.h>

#include <QHBoxLayout>

#include "ui/widgets/Palette.hpp"
#include "ui/widgets/support/WidgetProbe.hpp"

namespace varkoon {
namespace {

TEST(PixelGlyph, EveryGlyphHasSevenRowsOfItsTabledWidth) {
  const struct {
    const char* name;
    Glyph glyph;
    size_t width;
  } cases[] = {{"play", PixelGlyph::play, 4},       {"stop", PixelGlyph::stop, 7},
               {"loop", PixelGlyph::loop, 7},       {"speaker", PixelGlyph::speaker, 9},
               {"mute", PixelGlyph::mute, 9},       {"plus", PixelGlyph::plus, 7},
               {"minus", PixelGlyph::minus, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.glyph.size(), 7u);
    // Equal row widths matter because the icon's width is a single column count times the pixel
    // size.
    for (const auto row : c.glyph) EXPECT_EQ(row.size(), c.width);
  }
}

TEST(PixelIcon, FrameIsPixelTimesColumnsByPixelTimesRows) {
  const std::array<std::string_view, 0> empty{};
  const struct {
    const char* name;
    Glyph glyph;
    qreal pixel;
    QSize size;
  } cases[] = {{"play", PixelGlyph::play, 2, {8, 14}},
               {"speaker", PixelGlyph::speaker, 2, {18, 14}},
               {"stop", PixelGlyph::stop, 3, {21, 21}},
               {"empty", empty, 2, {0, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PixelIcon icon(c.glyph, c.pixel, Palette::text);
    // Hint, minimum and maximum agree, which fixes the size so that a layout cannot stretch the
    // icon. A glyph without rows has no first row to measure and must still give 0 x 0.
    EXPECT_EQ(icon.sizeHint(), c.size);
    EXPECT_EQ(icon.minimumSize(), c.size);
    EXPECT_EQ(icon.maximumSize(), c.size);
  }
}

class PixelIconAtRatio : public ::testing::TestWithParam<qreal> {};

TEST_P(PixelIconAtRatio, FillsASquareForEachXOnly) {
  // The lower-case x, the space and the dots must all stay transparent; a capital X alone fills
  // its square.
  const std::array<std::string_view, 2> glyph{"Xx X", ".X.."};
  PixelIcon icon(glyph, 2, Palette::text);
  const QImage image = testkit::renderWidget(icon, GetParam());
  // Four columns and two rows of 2 points make 8 x 4, or 16 x 8 device pixels at ratio 2. A wrong
  // size ends the test before the cells are read.
  ASSERT_EQ(image.size(), QSize(8, 4) * GetParam());
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 4; ++c) {
      SCOPED_TRACE(::testing::Message() << "row " << r << " column " << c);
      const QColor expected = glyph[r][c] == 'X' ? Palette::text : QColor(Qt::transparent);
      EXPECT_TRUE(testkit::allPixels(image, QRectF(c * 2, r * 2, 2, 2), expected));
    }
}

INSTANTIATE_TEST_SUITE_P(Ratios, PixelIconAtRatio, ::testing::Values(1.0, 2.0));

TEST(PixelIcon, IsCentredInTheSpaceOffered) {
  QWidget box;
  auto* const layout = new QHBoxLayout(&box);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* const icon = new PixelIcon(PixelGlyph::play, 2, Palette::text);
  layout->addWidget(icon);
  box.resize(28, 34);
  testkit::renderWidget(box);
  // The spare space is halved on both axes: (28 - 8) / 2 = 10 and (34 - 14) / 2 = 10.
  EXPECT_EQ(icon->geometry(), QRect(10, 10, 8, 14));
}

TEST(PixelIcon, EmptyGlyphDrawsNothing) {
  QWidget box;
  box.resize(10, 10);
  auto* const icon = new PixelIcon({}, 2, Palette::text, &box);
  icon->move(5, 5);
  EXPECT_TRUE(testkit::allPixels(testkit::renderWidget(box), {0, 0, 10, 10}, Qt::transparent));
}

TEST(PixelIcon, SetGlyphResizesAndRecolours) {
  PixelIcon icon(PixelGlyph::speaker, 2, Palette::textDim);
  icon.setGlyph(PixelGlyph::play);
  icon.setColor(Palette::accent(ChannelKind::noise));
  // The size is read before the icon is shown, so setGlyph itself must resize it from 18 x 14.
  EXPECT_EQ(icon.size(), QSize(8, 14));
  EXPECT_EQ(testkit::colorAt(testkit::renderWidget(icon), {1, 1}), Palette::accent(ChannelKind::noise));
}

}  // namespace
}  // namespace varkoon
