/*
 * Checks a button's size, colours and click handling by rendering it and sending it synthetic
 * pointer events. The fixture holds a button with a 14 x 14 stop icon and counts runs of its
 * action, and its two helpers render afresh on each call, so a colour check sees the current
 * state.
 */
#include "ui/widgets/PixelButton.hpp"

#include <gtest/gtest.h>

#include "ui/widgets/Palette.hpp"
#include "ui/widgets/PixelIcon.hpp"
#include "ui/widgets/support/WidgetProbe.hpp"

namespace varkoon {
namespace {

using testkit::allPixels;
using testkit::colorAt;

const QColor yellow = Palette::accent(ChannelKind::pulse1);

class PixelButtonTest : public ::testing::Test {
 protected:
  // The action refers to clicks, which is initialised after the button, so it must not run while
  // the button is being built.
  PixelButton button{false, yellow, 10, [this] { ++clicks; },
                     new PixelIcon(PixelGlyph::stop, 2, Palette::text)};
  int clicks = 0;

  void SetUp() override { testkit::renderWidget(button); }
  // (3, 3) lies inside the one-point border and left of the label, which starts at x = 10, so it
  // shows the bare fill.
  QColor fill() { return colorAt(testkit::renderWidget(button), {3, 3}); }
  QColor border() { return colorAt(testkit::renderWidget(button), {0.5, 0.5}); }
};

TEST(PixelButtonSize, IsLabelPlusPaddingAndAtLeast24High) {
  const std::array<std::string_view, 15> tall{"X", "X", "X", "X", "X", "X", "X", "X",
                                              "X", "X", "X", "X", "X", "X", "X"};
  const struct {
    Glyph glyph;
    int padding;
    QSize size;
  } cases[] = {{PixelGlyph::stop, 10, {34, 24}},  // 14 × 14 label
               {PixelGlyph::stop, 5, {24, 24}},
               {PixelGlyph::play, 10, {28, 24}},
               {tall, 5, {12, 40}}};  // 2 × 30 label grows the button
  // The width is columns x 2 plus twice the padding: stop gives 7 x 2 + 20 = 34. The height is the
  // label's plus 10, but at least 24: play stays at 24, while 15 rows give 30 + 10 = 40.
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "padding " << c.padding << " size " << c.size.width());
    PixelButton button(false, yellow, c.padding, {}, new PixelIcon(c.glyph, 2, Palette::text));
    EXPECT_EQ(button.sizeHint(), c.size);
    testkit::renderWidget(button);
    EXPECT_EQ(button.size(), c.size);
  }
}

TEST_F(PixelButtonTest, LabelIsCentredInsideThePadding) {
  testkit::renderWidget(button);
  EXPECT_EQ(button.content()->geometry(), QRect(10, 5, 14, 14));
}

TEST_F(PixelButtonTest, InactiveFillFollowsHover) {
  EXPECT_EQ(fill(), Palette::panel);
  EXPECT_EQ(border(), Palette::line);
  testkit::hover(button);
  EXPECT_TRUE(button.isHovering());
  EXPECT_EQ(fill(), Palette::line);
  testkit::unhover(button);
  EXPECT_EQ(fill(), Palette::panel);
}

TEST_F(PixelButtonTest, ActiveIsAccentHoveredOrNot) {
  button.setActive(true);
  EXPECT_EQ(fill(), yellow);
  EXPECT_EQ(border(), yellow);
  testkit::hover(button);
  EXPECT_EQ(fill(), yellow);
  button.setAccent(Palette::text);
  EXPECT_EQ(border(), Palette::text);
  // The pointer is still over the button, so it falls back to the hovered fill and not to the
  // panel colour.
  button.setActive(false);
  EXPECT_EQ(fill(), Palette::line);
}

TEST_F(PixelButtonTest, ActiveLookHoldsAtDoubleDensity) {
  button.setActive(true);
  const QImage image = testkit::renderWidget(button, 2);
  EXPECT_TRUE(allPixels(image, {0, 0, 34, 1}, yellow));
  EXPECT_TRUE(allPixels(image, {1, 1, 8, 22}, yellow));
  // The label starts at (10, 5), so (12, 7) is the icon's second column and second row.
  EXPECT_TRUE(allPixels(image, {12, 7, 2, 2}, Palette::text));  // the stop icon's first filled pixel
}

TEST_F(PixelButtonTest, CompletedLeftClickRunsTheActionOnce) {
  testkit::click(button, {5, 5});
  EXPECT_EQ(clicks, 1);
  testkit::click(button, {17, 12});  // on the label
  EXPECT_EQ(clicks, 2);
}

TEST_F(PixelButtonTest, NoActionWithoutACompletedLeftClick) {
  testkit::press(button, {5, 5});
  // The button is 34 wide, so x = 40 ends the press outside it. That must also disarm the button,
  // or the lone left release below would count as a click.
  testkit::release(button, {40, 5});  // released outside
  testkit::click(button, {5, 5}, Qt::RightButton);
  testkit::release(button, {5, 5});  // a release without its press
  EXPECT_EQ(clicks, 0);
}

TEST_F(PixelButtonTest, SetActionReplacesTheAction) {
  int other = 0;
  button.setAction([&other] { ++other; });
  testkit::click(button, {5, 5});
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(other, 1);
}

}  // namespace
}  // namespace varkoon
