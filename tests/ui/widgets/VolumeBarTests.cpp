/*
 * Checks how a bar of cells turns pointer positions into levels and how it draws a value. The
 * fixture makes a 160-point bar of 15 steps at value 4 and logs reported levels; the bar reports
 * levels without changing its own value. The static levelAt is also tried directly with extreme
 * inputs, and the drawing tests sample cells and gaps at known positions.
 */
#include "ui/widgets/VolumeBar.hpp"

#include <gtest/gtest.h>

#include <QHBoxLayout>

#include "ui/widgets/Palette.hpp"
#include "ui/widgets/support/WidgetProbe.hpp"

namespace varkoon {
namespace {

const QColor violet = Palette::accent(ChannelKind::wave);

class VolumeBarTest : public ::testing::Test {
 protected:
  // levels is declared before bar, so the callback's target exists before the bar and outlives it.
  explicit VolumeBarTest(int steps = 15) : bar(4, violet, [this](int level) { levels.push_back(level); }, steps) {
    bar.resize(160, 10);
    testkit::renderWidget(bar);
  }
  std::vector<int> levels;
  VolumeBar bar;
};

TEST_F(VolumeBarTest, PressReportsTheLevelUnderThePointer) {
  const struct {
    qreal x;
    // A level spans 160 / 15, about 10.67 points, and the count rounds up: 10.6 is still 1, 10.7
    // is 2, and 80 is 7.5 cells and gives 8. Zero needs x at or below 0.
    int level;
  } cases[] = {{0, 0}, {1, 1}, {10.6, 1}, {10.7, 2}, {80, 8}, {159, 15}, {160, 15}, {-0.5, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    levels.clear();
    testkit::press(bar, {c.x, 5});
    testkit::release(bar, {c.x, 5});
    EXPECT_EQ(levels, std::vector<int>{c.level});
  }
}

TEST_F(VolumeBarTest, DragReportsEveryMoveClampedAndNothingOnRelease) {
  testkit::press(bar, {50, 5});
  testkit::moveHeld(bar, {-30, 5});
  testkit::moveHeld(bar, {-30, 5});
  testkit::moveHeld(bar, {400, 20});
  testkit::release(bar, {400, 20});
  testkit::moveHeld(bar, {30, 5});  // no longer held
  // 50 x 15 / 160 is about 4.7 and gives 5. The repeated move at -30 is reported again although
  // the level is unchanged, and x = 400 is clamped to 15 even though y has left the bar.
  EXPECT_EQ(levels, (std::vector<int>{5, 0, 0, 15}));
  EXPECT_EQ(bar.value(), 4);  // the owner sets the value
}

TEST_F(VolumeBarTest, OnlyTheLeftButtonDrags) {
  testkit::press(bar, {50, 5}, Qt::RightButton);
  testkit::moveHeld(bar, {60, 5}, Qt::RightButton);
  EXPECT_TRUE(levels.empty());
}

TEST(VolumeBarLevel, ZeroStepsAlwaysReportZero) {
  // Zero steps must not lead to a division by zero, and 1e300 must not reach an integer conversion
  // unclamped.
  for (const qreal x : {-5.0, 0.0, 3.0, 1e300}) EXPECT_EQ(VolumeBar::levelAt(x, 160, 0), 0);
  std::vector<int> levels;
  VolumeBar bar(0, violet, [&levels](int level) { levels.push_back(level); }, 0);
  bar.resize(160, 10);
  testkit::press(bar, {100, 5});
  EXPECT_EQ(levels, std::vector<int>{0});
  // Without cells there is nothing to draw, not even a background.
  EXPECT_TRUE(testkit::allPixels(testkit::renderWidget(bar), {0, 0, 160, 10}, Qt::transparent));
}

TEST(VolumeBarLevel, NarrowBarUsesAtLeastOnePointPerCell) {
  // Fifteen cells do not fit in 5 points, so the scale becomes one point per cell and 3.5 rounds
  // up to 4.
  EXPECT_EQ(VolumeBar::levelAt(3.5, 5, 15), 4);
  EXPECT_EQ(VolumeBar::levelAt(1e300, 5, 15), 15);
  EXPECT_EQ(VolumeBar::levelAt(-1e300, 5, 15), 0);
}

TEST_F(VolumeBarTest, LightsTheFirstValueCells) {
  // Fifteen cells have 14 one-point gaps between them, which leaves about 9.73 points per cell.
  // Sampling at cell centres avoids the blended edges that such a width gives.
  const qreal cell = (160.0 - 14) / 15;
  for (const qreal ratio : {1.0, 2.0}) {
    const QImage image = testkit::renderWidget(bar, ratio);
    for (int i = 0; i < 15; ++i) {
      SCOPED_TRACE(::testing::Message() << "ratio " << ratio << " cell " << i);
      EXPECT_EQ(testkit::colorAt(image, {i * (cell + 1) + cell / 2, 5}), i < 4 ? violet : Palette::line);
    }
  }
  // (164 - 14) / 15 = 10, so cell i starts at 11 x i: the fourth ends at 43, its gap is 43 to 44,
  // and the first unlit cell starts at 44.
  bar.resize(164, 10);  // cells of exactly 10, so the gaps are whole pixels
  const QImage aligned = testkit::renderWidget(bar);
  EXPECT_TRUE(testkit::allPixels(aligned, {0, 0, 10, 10}, violet));
  EXPECT_TRUE(testkit::allPixels(aligned, {10, 0, 1, 10}, Qt::transparent));
  EXPECT_TRUE(testkit::allPixels(aligned, {11, 0, 10, 10}, violet));
  EXPECT_TRUE(testkit::allPixels(aligned, {43, 0, 1, 10}, Qt::transparent));
  EXPECT_TRUE(testkit::allPixels(aligned, {44, 0, 10, 10}, Palette::line));
  bar.setValue(15);
  EXPECT_EQ(testkit::colorAt(testkit::renderWidget(bar), {155, 5}), violet);
}

TEST(VolumeBarLayout, IsTenHighAndTakesTheFullWidth) {
  QWidget box;
  auto* const layout = new QHBoxLayout(&box);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* const bar = new VolumeBar(3, violet, {}, 15);
  layout->addWidget(bar);
  box.resize(300, 40);
  testkit::renderWidget(box);
  // The height stays at 10 in a 40-point box, while the width takes the full 300.
  EXPECT_EQ(bar->size(), QSize(300, 10));
}

}  // namespace
}  // namespace varkoon
