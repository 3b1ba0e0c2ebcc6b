#include "ui/widgets/Palette.hpp"

#include <gtest/gtest.h>

#include <set>

namespace varkoon {
namespace {

TEST(Palette, ColoursAreTheTabledOpaqueValues) {
  const struct {
    QColor color;
    const char* hex;
  } cases[] = {
      {Palette::background, "#10131c"}, {Palette::panel, "#1b2132"}, {Palette::well, "#0a0c13"},
      {Palette::line, "#2c3348"},       {Palette::text, "#e8eff8"},  {Palette::textDim, "#6e7c9b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hex);
    EXPECT_EQ(c.color.name(), c.hex);
    EXPECT_EQ(c.color.alpha(), 255);
  }
}

TEST(Palette, AccentIsYellowCyanVioletCoralInChannelOrder) {
  const char* const expected[] = {"#f2d45c", "#5fd0f0", "#a98bf5", "#f2707a"};
  std::set<QRgb> distinct;
  for (size_t i = 0; i < channel_kind::allCases.size(); ++i) {
    const QColor accent = Palette::accent(channel_kind::allCases[i]);
    EXPECT_EQ(accent.name(), expected[i]);
    EXPECT_EQ(accent.alpha(), 255);
    distinct.insert(accent.rgba());
  }
  EXPECT_EQ(distinct.size(), 4u);
}

TEST(Palette, WithOpacityScalesAlphaOnly) {
  const QColor faded = Palette::withOpacity(Palette::line, 0.35);
  EXPECT_EQ(faded.rgb(), Palette::line.rgb());
  EXPECT_NEAR(faded.alphaF(), 0.35, 1e-3);
  EXPECT_NEAR(Palette::withOpacity(faded, 0.5).alphaF(), 0.175, 1e-3);
}

}  // namespace
}  // namespace varkoon
