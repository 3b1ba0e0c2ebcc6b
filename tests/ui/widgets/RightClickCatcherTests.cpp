#include "ui/widgets/RightClickCatcher.hpp"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QWidget>

#include "ui/widgets/support/WidgetProbe.hpp"

namespace varkoon {
namespace {

// Stands in for the piano-roll canvas: records what reaches its own handlers.
class Canvas : public QWidget {
 public:
  // QApplication drops a move without a held button unless the widget tracks the mouse, so the
  // hover case below depends on this.
  Canvas() { setMouseTracking(true); }
  std::vector<QEvent::Type> received;

 protected:
  void mousePressEvent(QMouseEvent*) override { received.push_back(QEvent::MouseButtonPress); }
  void mouseMoveEvent(QMouseEvent*) override { received.push_back(QEvent::MouseMove); }
  void mouseReleaseEvent(QMouseEvent*) override { received.push_back(QEvent::MouseButtonRelease); }
};

class RightClickCatcherTest : public ::testing::Test {
 protected:
  RightClickCatcherTest() {
    canvas.resize(200, 100);
    catchRightClicks(canvas, [this](QPointF point) { clicks.push_back(point); });
  }
  Canvas canvas;
  std::vector<QPointF> clicks;
};

constexpr auto ctrl = Qt::ControlModifier;

TEST_F(RightClickCatcherTest, RightAndControlClicksAreReportedOnceAndNotPassedOn) {
  const struct {
    const char* name;
    Qt::MouseButton button;
    Qt::KeyboardModifiers modifiers;
  } cases[] = {{"right", Qt::RightButton, Qt::NoModifier},
               {"control-left", Qt::LeftButton, ctrl},
               {"control-right", Qt::RightButton, ctrl}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clicks.clear();
    testkit::click(canvas, {12.5, 40.25}, c.button, c.modifiers);
    // One entry per gesture, with the fractional position kept as it was sent. The report must
    // come from the press or the release but not both.
    EXPECT_EQ(clicks, std::vector<QPointF>{QPointF(12.5, 40.25)});
    EXPECT_TRUE(canvas.received.empty());
  }
}

TEST_F(RightClickCatcherTest, PlainAndControlShiftLeftClicksAndDragsReachTheCanvas) {
  testkit::press(canvas, {10, 10});
  testkit::moveHeld(canvas, {30, 10});
  testkit::release(canvas, {30, 10});
  testkit::sendMouse(canvas, QEvent::MouseMove, {40, 10}, Qt::NoButton, Qt::NoButton);  // hover
  // Shift turns a Control-left click back into the canvas's own, so the catcher has to look at
  // both modifiers.
  testkit::click(canvas, {5, 5}, Qt::LeftButton, ctrl | Qt::ShiftModifier);  // the adding rubber band's
  EXPECT_TRUE(clicks.empty());
  EXPECT_EQ(canvas.received,
            (std::vector<QEvent::Type>{QEvent::MouseButtonPress, QEvent::MouseMove, QEvent::MouseButtonRelease,
                                       QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}));
}

TEST_F(RightClickCatcherTest, ClaimedGestureIsSwallowedWhole) {
  testkit::press(canvas, {10, 10}, Qt::RightButton);
  testkit::moveHeld(canvas, {20, 10}, Qt::RightButton);
  testkit::release(canvas, {20, 10}, Qt::RightButton);
  testkit::press(canvas, {10, 10}, Qt::LeftButton, ctrl);
  // The catcher must remember its claim from the press. If it judged this move by its own
  // modifiers, the canvas would receive a move and a release without a press.
  testkit::moveHeld(canvas, {20, 10}, Qt::LeftButton);  // Control let go mid-drag
  testkit::release(canvas, {20, 10}, Qt::LeftButton);
  // One report for the right gesture and one for the Control-left gesture; the moves add none.
  EXPECT_EQ(clicks.size(), 2u);
  EXPECT_TRUE(canvas.received.empty());
  testkit::click(canvas, {5, 5});  // the next plain click is the canvas's again
  // Press and release both arrive, which shows that the last release ended the claim.
  EXPECT_EQ(canvas.received.size(), 2u);
}

TEST_F(RightClickCatcherTest, RightPressDuringALeftDragLeavesTheDragToTheCanvas) {
  testkit::press(canvas, {10, 10});
  // The buttons argument holds both buttons, because the left one is still down from the canvas's
  // drag.
  testkit::sendMouse(canvas, QEvent::MouseButtonPress, {12, 10}, Qt::RightButton,
                     Qt::LeftButton | Qt::RightButton);
  testkit::sendMouse(canvas, QEvent::MouseMove, {14, 10}, Qt::NoButton, Qt::LeftButton | Qt::RightButton);
  // The click is reported although the right button is still held, so reporting does not wait for
  // the release.
  EXPECT_EQ(clicks.size(), 1u);
  // The canvas keeps its press and the later move but does not see the right press. Swallowing the
  // move would freeze its drag.
  EXPECT_EQ(canvas.received, (std::vector<QEvent::Type>{QEvent::MouseButtonPress, QEvent::MouseMove}));
}

TEST_F(RightClickCatcherTest, DoublePressCountsAsAPress) {
  testkit::click(canvas, {3, 4}, Qt::RightButton);
  // Qt sends the second press of a quick pair as a double-click event, so a filter that looked for
  // plain presses would miss it.
  testkit::sendMouse(canvas, QEvent::MouseButtonDblClick, {3, 4}, Qt::RightButton, Qt::RightButton);
  testkit::release(canvas, {3, 4}, Qt::RightButton);
  EXPECT_EQ(clicks.size(), 2u);
  EXPECT_TRUE(canvas.received.empty());
}

TEST(RightClickCatcher, ReplacedCallbackIsTheOneCalledAndAnEmptyOneStillClaims) {
  Canvas canvas;
  int first = 0;
  int second = 0;
  auto& catcher = catchRightClicks(canvas, [&first](QPointF) { ++first; });
  catcher.setOnClick([&second](QPointF) { ++second; });
  testkit::click(canvas, {1, 1}, Qt::RightButton);
  // An empty callback may not be called, yet the click must still be kept from the canvas.
  catcher.setOnClick({});
  testkit::click(canvas, {1, 1}, Qt::RightButton);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_TRUE(canvas.received.empty());
}

}  // namespace
}  // namespace varkoon
