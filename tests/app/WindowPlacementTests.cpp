/*
 * Checks how the window's place is chosen: first the arithmetic on plain rectangles, without a
 * window, then the same rules through real windows started with a saved geometry. That geometry is
 * a string of x, y, width and height in the settings, read when the window is set up and written
 * when the editor quits. An unusable position or size is replaced or adjusted, not obeyed.
 */
#include "app/WindowPlacement.hpp"

#include <gtest/gtest.h>

#include <QMainWindow>
#include <QTimer>

#include "app/support/AppHarness.hpp"
#include "ui/window/MainView.hpp"

namespace varkoon {
namespace {

using testkit::AppHarness;

TEST(WindowPlacement, APositionCountsWhenEnoughOfTheWindowShowsOnOneScreen) {
  // Side by side but of unequal height: the first ends at y = 900, the second at 1024.
  const QList<QRect> screens{{0, 0, 1400, 900}, {1400, 0, 1280, 1024}};
  struct Case {
    const char* name;
    QRect frame;
    bool shows;
  };
  // What counts is the part that shows. At y = 850 a strip 50 high and 1000 wide remains, which is
  // enough; at x = -990 only 10 columns do, which is not. A frame at y = 950 fits the second
  // screen's height but lies wholly left of it. The tiny window passes because all of it is
  // visible, so the amount asked for cannot be larger than the window.
  const Case cases[] = {
      {"on the first screen", {100, 100, 1000, 700}, true},
      {"on the second screen", {1500, 300, 1000, 700}, true},
      {"across both", {900, 100, 1000, 700}, true},
      {"mostly off the bottom, its top still there", {100, 850, 1000, 700}, true},
      {"right of every screen", {2700, 0, 1000, 700}, false},
      {"below the shorter screen only", {100, 950, 1000, 700}, false},
      {"far up and left", {-5000, -5000, 1000, 700}, false},
      {"a sliver at the left edge", {-990, 100, 1000, 700}, false},
      {"a tiny window, all of it shown", {10, 10, 40, 20}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WindowPlacement::showsOnAScreen(c.frame, screens), c.shows);
  }
  // With no screens at all, nothing shows.
  EXPECT_FALSE(WindowPlacement::showsOnAScreen({0, 0, 100, 100}, {}));
}

TEST(WindowPlacement, AFrameIsClampedIntoTheScreen) {
  const QRect screen{0, 30, 1600, 970};  // a panel on top
  struct Case {
    const char* name;
    QRect frame;
    QRect clamped;
  };
  // Size is limited first, then position. The giant shrinks to 1600 x 970 and lands on the
  // screen's corner. The frame at the bottom right keeps its size and moves to 1600 - 1000 = 600
  // and 30 + 970 - 700 = 300.
  const Case cases[] = {
      {"inside", {100, 100, 1000, 700}, {100, 100, 1000, 700}},
      {"a hand-edited giant", {0, 0, 16777215, 16777215}, {0, 30, 1600, 970}},
      {"hanging off the bottom right", {1200, 800, 1000, 700}, {600, 300, 1000, 700}},
      {"above the panel", {-50, 0, 1000, 700}, {0, 30, 1000, 700}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WindowPlacement::clampedTo(c.frame, screen), c.clamped);
  }
}

TEST(WindowPlacement, WithNothingSavedTheWindowTakesThreeQuartersOfTheScreensArea) {
  const QSize least(1100, 722);  // today's content and menu bar
  struct Case {
    const char* name;
    QSize available;
    QSize size;
  };
  // Both sides are scaled by about 0.866 and cut to whole pixels: 1920 gives 1662 and 1053 gives
  // 911. On the laptop 738 would give 639, so the least height of 722 wins. On the last screen the
  // least itself does not fit and is cut to what is available.
  const Case cases[] = {
      {"full HD with a panel", {1920, 1053}, {1662, 911}},
      {"4K at scale 1", {3840, 2160}, {3325, 1870}},
      {"a laptop: the least is taller", {1366, 738}, {1182, 722}},
      {"the test's screen", {1600, 1000}, {1385, 866}},
      {"smaller than the least", {1024, 600}, {1024, 600}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WindowPlacement::defaultSize(c.available, least), c.size);
  }
}

// The test's one screen is 1600 x 1000 at the origin (OffscreenMain.cpp).
TEST(WindowPlacement, RestoresSizeAndPositionAndTheMinimumSizeHolds) {
  const QSize minimum(MainView::minimumWidth, MainView::minimumHeight);
  struct Case {
    const char* saved;
    std::optional<QPoint> position;  // none: left to the window system
    QSize contentAtLeast;
    std::optional<QSize> windowSize;
  };
  // A position off the screen is dropped while its size is kept. Text that is not a number voids
  // the whole entry, even the good "30 40" before it. The last row is pushed back in to 1600 -
  // 1000 = 600 and 1000 - 760 = 240. Where no window size is given, only the content's lower bound
  // is checked.
  const Case cases[] = {
      {"30 40 1000 760", QPoint(30, 40), minimum, QSize(1000, 760)},
      {"5000 5000 1000 760", std::nullopt, minimum, QSize(1000, 760)},
      {"30 40 300 200", QPoint(30, 40), minimum, std::nullopt},
      {"30 40 wide tall", std::nullopt, VarkoonApp::defaultContentSize, std::nullopt},
      {"0 0 16777215 16777215", QPoint(0, 0), minimum, QSize(1600, 1000)},
      {"1200 800 1000 760", QPoint(600, 240), minimum, QSize(1000, 760)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved);
    // The saved string is in the settings before the window exists, as on a real start.
    AppHarness harness(std::nullopt, nullptr, {{WindowPlacement::geometryKey, c.saved}});
    ASSERT_TRUE(harness.showActive());
    QMainWindow& window = harness.window();
    if (c.position) {
      EXPECT_EQ(window.pos(), *c.position);
    } else {
      // The window system picks the spot, so the test can only rule out the two saved positions
      // that had to be ignored.
      EXPECT_NE(window.pos(), QPoint(5000, 5000));
      EXPECT_NE(window.pos(), QPoint(30, 40));
    }
    if (c.windowSize) {
      EXPECT_EQ(window.size(), *c.windowSize);
    }
    EXPECT_GE(harness.app->content().width(), c.contentAtLeast.width());
    EXPECT_GE(harness.app->content().height(), c.contentAtLeast.height());
  }
}

TEST(WindowPlacement, QuittingStoresTheWindowAsItIs) {
  AppHarness harness(std::nullopt);
  ASSERT_TRUE(harness.showActive());
  harness.window().move(12, 34);
  harness.window().resize(1050, 740);
  // Queued so that it fires inside exec(); the geometry is stored on the way out of a real quit.
  QTimer::singleShot(0, qApp, &QCoreApplication::quit);
  QApplication::exec();
  EXPECT_EQ(harness.settings.value(WindowPlacement::geometryKey), "12 34 1050 740");
  // A window that is not maximized leaves no entry for it.
  EXPECT_EQ(harness.settings.value(WindowPlacement::maximizedKey), std::nullopt);
}

}  // namespace
}  // namespace varkoon
