/*
 * Paints borders and frames into offscreen images and compares whole strips of device pixels, so
 * that a blurred edge or one shifted by a pixel is caught. One parameterised fixture repeats the
 * ring tests at device pixel ratios 1 and 2, with areas given in points. The remaining tests check
 * that the overlay follows its target without changing the size hint, and that a frame repaints
 * after a colour change and handles a press according to whether it has an action.
 */
#include "ui/widgets/PixelBorder.hpp"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/widgets/Palette.hpp"
#include "ui/widgets/PixelFrame.hpp"
#include "ui/widgets/support/WidgetProbe.hpp"

namespace varkoon {
namespace {

using testkit::allPixels;
using testkit::colorAt;

// Checks that exactly the outer one-point ring of a 24 × 24 area is `color`.
void expectOuterRing(const QImage& image, const QColor& color, const QColor& inside) {
  // The four strips share their corner pixels, and the 22 x 22 inner area is what 24 leaves after
  // one point on either side. A ring that is too thick therefore fails on the last check.
  EXPECT_TRUE(allPixels(image, {0, 0, 24, 1}, color));
  EXPECT_TRUE(allPixels(image, {0, 23, 24, 1}, color));
  EXPECT_TRUE(allPixels(image, {0, 0, 1, 24}, color));
  EXPECT_TRUE(allPixels(image, {23, 0, 1, 24}, color));
  EXPECT_TRUE(allPixels(image, {1, 1, 22, 22}, inside));
}

class PixelBorderAtRatio : public ::testing::TestWithParam<qreal> {};

TEST_P(PixelBorderAtRatio, WidthOnePaintsExactlyTheOuterRing) {
  QImage image(QSize(24, 24) * GetParam(), QImage::Format_ARGB32_Premultiplied);
  // With the ratio set, the painter works in points: at ratio 2 the image is 48 x 48 device pixels
  // and the ring is two of them thick.
  image.setDevicePixelRatio(GetParam());
  image.fill(Qt::transparent);
  QPainter painter(&image);
  paintPixelBorder(painter, QRectF(0, 0, 24, 24), Palette::line, 1);
  painter.end();
  expectOuterRing(image, Palette::line, Qt::transparent);
}

TEST_P(PixelBorderAtRatio, OverlayDrawsAboveAChildThatFillsTheWidget) {
  PixelFrame target(Palette::panel);
  target.resize(24, 24);
  auto* const layout = new QVBoxLayout(&target);
  layout->setContentsMargins(0, 0, 0, 0);
  auto& border = pixelBorder(target, Palette::text, 1);
  // Qt stacks a new child above its earlier siblings, so the border has to come back on top or
  // this frame would cover the ring.
  layout->addWidget(new PixelFrame(Palette::well));  // added after the border
  const QImage image = testkit::renderWidget(target, GetParam());
  expectOuterRing(image, Palette::text, Palette::well);
  EXPECT_TRUE(border.testAttribute(Qt::WA_TransparentForMouseEvents));
}

INSTANTIATE_TEST_SUITE_P(Ratios, PixelBorderAtRatio, ::testing::Values(1.0, 2.0));

TEST(PixelBorderOverlay, FollowsTheTargetAndTakesNoPartInLayout) {
  QWidget target;
  auto* const layout = new QVBoxLayout(&target);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* const child = new QWidget;
  child->setFixedSize(30, 20);
  layout->addWidget(child);
  const QSize before = target.sizeHint();
  auto& border = pixelBorder(target, Palette::line, 2);
  EXPECT_EQ(target.sizeHint(), before);
  target.resize(50, 40);
  // The image is dropped; rendering shows the target, which brings the overlay to its new size.
  testkit::renderWidget(target);
  EXPECT_EQ(border.geometry(), QRect(0, 0, 50, 40));
}

TEST(PixelFrame, FillsWithItsColourAndDrawsItsBorder) {
  PixelFrame frame(Palette::panel);
  frame.resize(24, 24);
  frame.setBorder(Palette::line, 1);
  expectOuterRing(testkit::renderWidget(frame), Palette::line, Palette::panel);
  frame.setFill(Palette::background);
  frame.setBorder(Palette::text, 1);
  const QImage image = testkit::renderWidget(frame);
  EXPECT_EQ(colorAt(image, {0.5, 0.5}), Palette::text);
  EXPECT_EQ(colorAt(image, {12, 12}), Palette::background);
}

// A parent that records the presses that reach it.
class PressRecorder : public QWidget {
 public:
  int presses = 0;

 protected:
  void mousePressEvent(QMouseEvent*) override { ++presses; }
};

TEST(PixelFrame, ClickRunsTheActionOnceAndPressesPassOnWithoutOne) {
  PressRecorder parent;
  auto* const frame = new PixelFrame(Palette::well, &parent);
  frame->setGeometry(0, 0, 26, 22);
  testkit::renderWidget(parent);
  // Without an action the press travels on to the parent and counts there.
  testkit::click(*frame, {3, 3});
  EXPECT_EQ(parent.presses, 1);
  int clicks = 0;
  frame->setAction([&clicks] { ++clicks; });
  testkit::click(*frame, {3, 3});
  testkit::press(*frame, {3, 3});
  // x = 30 lies outside the 26-point-wide frame, so this press is consumed but its release runs
  // nothing.
  testkit::release(*frame, {30, 3});
  testkit::click(*frame, {3, 3}, Qt::RightButton);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(parent.presses, 2);  // only the right press went on
}

}  // namespace
}  // namespace varkoon
