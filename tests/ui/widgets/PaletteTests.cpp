/*
 * Holds the palette to measurable rules: enough contrast to read, a distinct colour for each
 * channel, and opacity that leaves the hue alone.
 */
#include "ui/widgets/Palette.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace varkoon {
namespace {

// WCAG's contrast ratio of two opaque colours: 1 (none) to 21.
double contrast(const QColor& a, const QColor& b) {
  // Each component is turned from its sRGB value into linear light before weighting. White on
  // black gives (1 + 0.05) / (0 + 0.05) = 21, and the order of the arguments does not matter.
  const auto luminance = [](const QColor& c) {
    const auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Text, dim labels and the channels' colours stay readable on every surface
// they are drawn on.
TEST(Palette, TextAndAccentsReadOnEverySurface) {
  for (const QColor& surface : {Palette::background, Palette::panel, Palette::well}) {
    SCOPED_TRACE(surface.name().toStdString());
    // contrast ignores alpha, so its result holds only for an opaque surface.
    EXPECT_EQ(surface.alpha(), 255);
    EXPECT_GE(contrast(Palette::text, surface), 7.0);
    EXPECT_GE(contrast(Palette::textDim, surface), 3.0);
    for (const ChannelKind kind : channel_kind::allCases) EXPECT_GE(contrast(Palette::accent(kind), surface), 4.5);
  }
  EXPECT_GT(contrast(Palette::line, Palette::well), 1.2) << "a grid line shows on the roll";
}

TEST(Palette, EachChannelHasAColourOfItsOwn) {
  std::set<QRgb> distinct;
  for (const ChannelKind kind : channel_kind::allCases) {
    EXPECT_EQ(Palette::accent(kind).alpha(), 255);
    distinct.insert(Palette::accent(kind).rgb());
  }
  // Two channels sharing a colour would collapse into one entry and leave the set short.
  EXPECT_EQ(distinct.size(), channel_kind::allCases.size());
}

TEST(Palette, WithOpacityScalesAlphaOnly) {
  const QColor faded = Palette::withOpacity(Palette::line, 0.35);
  EXPECT_EQ(faded.rgb(), Palette::line.rgb());
  EXPECT_NEAR(faded.alphaF(), 0.35, 1e-3);
  // Opacity multiplies the alpha already there: 0.35 * 0.5 = 0.175, not 0.5.
  EXPECT_NEAR(Palette::withOpacity(faded, 0.5).alphaF(), 0.175, 1e-3);
}

}  // namespace
}  // namespace varkoon
