/*
 * Checks a row of joined buttons that shows one choice out of a list and reads and writes it
 * through a binding. The fixture keeps the bound value in a plain integer and logs writes and
 * change reports separately. A click goes through the binding's setter, after which the row shows
 * what the getter returns; a value changed from outside needs refresh() to appear.
 */
#include "ui/widgets/PixelSegments.hpp"

#include <gtest/gtest.h>

#include "ui/widgets/Palette.hpp"
#include "ui/widgets/PixelButton.hpp"
#include "ui/widgets/PixelLabel.hpp"
#include "ui/widgets/support/WidgetProbe.hpp"

namespace varkoon {
namespace {

using testkit::colorAt;

const QColor coral = Palette::accent(ChannelKind::noise);

class PixelSegmentsTest : public ::testing::Test {
 protected:
  int selection = 8;
  std::vector<int> writes;
  std::vector<int> changes;
  // Declared after the members its callbacks capture, so those exist whenever the binding is read.
  // It starts with 8, the second option, selected.
  PixelSegments<int> segments{{4, 8, 16},
                              [](const int& option) { return QString("1/%1").arg(option); },
                              {[this] { return selection; },
                               [this](const int& option) {
                                 writes.push_back(option);
                                 selection = option;
                               }},
                              coral,
                              [this](const int& option) { changes.push_back(option); }};

  QPoint centreOf(int index) { return segments.segment(index)->geometry().center(); }
  // The cast is unchecked and holds as long as the segments carry PixelLabel contents.
  PixelLabel* labelOf(int index) { return static_cast<PixelLabel*>(segments.segment(index)->content()); }
};

TEST_F(PixelSegmentsTest, OverlapByOnePointAndMeasureTheSumMinusTwo) {
  testkit::renderWidget(segments);
  int sum = 0;
  for (int i = 0; i < 3; ++i) sum += segments.segment(i)->width();
  // Three segments share two border columns, so the row is two points narrower than their sum.
  EXPECT_EQ(segments.width(), sum - 2);
  EXPECT_EQ(segments.height(), 24);
  for (int i = 1; i < 3; ++i)
    EXPECT_EQ(segments.segment(i)->x(), segments.segment(i - 1)->geometry().right());
}

TEST_F(PixelSegmentsTest, SegmentsArePaddedSevenWithTenPointLabels) {
  testkit::renderWidget(segments);
  // Seven points of padding on both sides make the 14.
  EXPECT_EQ(segments.segment(0)->width(), labelOf(0)->sizeHint().width() + 14);
  EXPECT_EQ(labelOf(0)->font().pixelSize(), 10);
  EXPECT_EQ(labelOf(2)->displayText(), "1/16");
}

TEST_F(PixelSegmentsTest, SelectionReadsTheBindingAndColoursTheLabels) {
  EXPECT_EQ(segments.selectedIndex(), 1);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(segments.segment(i)->isActive(), i == 1);
    EXPECT_EQ(labelOf(i)->color(), i == 1 ? Palette::background : Palette::textDim);
  }
  // 99 is not among the options, so no segment may stay selected; -1 stands for that.
  selection = 99;
  segments.refresh();
  EXPECT_EQ(segments.selectedIndex(), -1);
}

TEST_F(PixelSegmentsTest, SelectedBorderLiesAboveBothSharedLines) {
  const QImage image = testkit::renderWidget(segments);
  const int middleLeft = segments.segment(1)->x();
  const int middleRight = segments.segment(1)->geometry().right();
  // Neighbours share one column, so whichever segment is stacked higher decides its colour. The
  // selected one must lie above both neighbours for its accent to show on either side.
  EXPECT_EQ(colorAt(image, {middleLeft + 0.5, 12}), coral);
  EXPECT_EQ(colorAt(image, {middleRight + 0.5, 12}), coral);
  selection = 4;
  segments.refresh();
  const QImage after = testkit::renderWidget(segments);
  EXPECT_EQ(colorAt(after, {middleLeft + 0.5, 12}), coral);   // first segment's right edge
  // With the first segment selected, this line lies between two unselected segments and returns to
  // the plain colour.
  EXPECT_EQ(colorAt(after, {middleRight + 0.5, 12}), Palette::line);
}

TEST_F(PixelSegmentsTest, ClickWritesAndReportsAlsoWhenAlreadySelected) {
  testkit::renderWidget(segments);
  testkit::click(*segments.segment(2), segments.segment(2)->rect().center());
  // The second click hits the segment that is already selected and must still write and report,
  // hence 16 twice.
  testkit::click(*segments.segment(2), segments.segment(2)->rect().center());
  EXPECT_EQ(writes, (std::vector<int>{16, 16}));
  EXPECT_EQ(changes, (std::vector<int>{16, 16}));
  EXPECT_EQ(segments.selectedIndex(), 2);
  EXPECT_EQ(labelOf(2)->color(), Palette::background);
}

TEST_F(PixelSegmentsTest, ShowsTheBoundValueWhenTheWriteIsRefused) {
  // The getter stays at 1 and the setter discards its value, so after the click the row has to
  // read the binding again instead of assuming that the write succeeded. The change callback is
  // left out, so a click must work without one.
  PixelSegments<int> refusing({1, 2}, [](const int& o) { return QString::number(o); },
                              {[] { return 1; }, [](const int&) {}}, coral);
  testkit::renderWidget(refusing);
  testkit::click(*refusing.segment(1), refusing.segment(1)->rect().center());
  EXPECT_EQ(refusing.selectedIndex(), 0);
}

}  // namespace
}  // namespace varkoon
