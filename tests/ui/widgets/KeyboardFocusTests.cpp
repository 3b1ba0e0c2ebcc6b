/*
 * Drives four kinds of control by keyboard in a real window, to show how Tab, the focus ring and
 * the controls' own keys get along with a window-wide shortcut. Keys go to whichever widget has
 * the focus, so a test first tabs to the control it wants, in the order the row holds them.
 * Callbacks change the fixture's counters or the control itself, and the tests read the results
 * there.
 */
#include "ui/widgets/KeyboardFocus.hpp"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QTest>

#include "ui/widgets/Palette.hpp"
#include "ui/widgets/PixelButton.hpp"
#include "ui/widgets/PixelLabel.hpp"
#include "ui/widgets/PixelSegments.hpp"
#include "ui/widgets/ValueStepper.hpp"
#include "ui/widgets/VolumeBar.hpp"
#include "ui/widgets/support/WidgetProbe.hpp"

namespace varkoon {
namespace {

// A window with a Space shortcut, as the editor's Play, and one of each control.
class KeyboardFocusTest : public ::testing::Test {
 protected:
  KeyboardFocusTest() {
    auto* const content = new QWidget;
    auto* const row = new QHBoxLayout(content);
    button = new PixelButton(false, Palette::text, 10, [this] { ++pressed; }, new PixelLabel("Go", 10, Palette::text));
    stepper = new ValueStepper("N", [this] { return QString::number(value); }, [this](int d) { value += d; });
    // The callback goes through this because segments is still null when the lambda is made; it is
    // set by the time a key picks a segment.
    segments = new PixelSegmentRow({"1", "2", "4"}, Palette::text, [this](int i) { segments->setSelectedIndex(i); });
    volume = new VolumeBar(5, Palette::text, [this](int level) { volume->setValue(level); }, 15);
    for (QWidget* control : std::initializer_list<QWidget*>{button, stepper, segments, volume}) row->addWidget(control);
    // The window owns the content and, through its layout, the controls, so the plain pointers
    // below are never deleted by hand.
    window.setCentralWidget(content);
    auto* const play = new QAction(&window);
    play->setShortcut(Qt::Key_Space);
    QObject::connect(play, &QAction::triggered, [this] { ++played; });
    window.addAction(play);
    window.resize(700, 80);
    window.show();
    // Without an active window there is no focus widget, and key would have nothing to send to.
    // Focus starts on the content so that the first Tab reaches the button.
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    content->setFocus();
  }

  void key(int key) { QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key)); }
  QWidget* tab() {
    key(Qt::Key_Tab);
    return QApplication::focusWidget();
  }

  QMainWindow window;
  PixelButton* button = nullptr;
  ValueStepper* stepper = nullptr;
  PixelSegmentRow* segments = nullptr;
  VolumeBar* volume = nullptr;
  int pressed = 0, played = 0, value = 0;
};

TEST_F(KeyboardFocusTest, TabVisitsEachControlOnceAndAClickTakesNoFocus) {
  const std::vector<QWidget*> order{button, stepper, segments, volume};
  for (QWidget* expected : order) EXPECT_EQ(tab(), expected);
  EXPECT_EQ(tab(), button) << "round again, past none of the controls' own buttons";
  testkit::click(*stepper->up(), QRectF(stepper->up()->rect()).center());
  EXPECT_EQ(QApplication::focusWidget(), button);
}

TEST_F(KeyboardFocusTest, TheFocusedControlShowsARing) {
  tab();
  tab();
  // Two Tabs reach the stepper, whose top two pixel rows must be all ring; the third Tab moves on
  // and the ring goes.
  const QImage image = testkit::renderWidget(*stepper);
  EXPECT_TRUE(testkit::allPixels(image, QRectF(0, 0, stepper->width(), 2), Palette::text));
  tab();
  EXPECT_FALSE(testkit::allPixels(testkit::renderWidget(*stepper), QRectF(0, 0, stepper->width(), 2), Palette::text));
}

TEST_F(KeyboardFocusTest, EachControlTakesItsKeysAheadOfTheShortcuts) {
  tab();
  key(Qt::Key_Space);
  key(Qt::Key_Return);
  EXPECT_EQ(pressed, 2);
  EXPECT_EQ(played, 0) << "Space pressed the button instead of playing";
  tab();
  key(Qt::Key_Up);
  key(Qt::Key_Right);
  key(Qt::Key_Down);
  // Up and Right each add one and Down takes one off: 1 + 1 - 1 = 1.
  EXPECT_EQ(value, 1);
  tab();
  key(Qt::Key_Right);
  EXPECT_EQ(segments->selectedIndex(), 0) << "from none, the first";
  // The index goes 0, 1, 2 and stays at 2 on the third press.
  key(Qt::Key_Right);
  key(Qt::Key_Right);
  key(Qt::Key_Right);
  EXPECT_EQ(segments->selectedIndex(), 2) << "and no further than the last";
  key(Qt::Key_Left);
  EXPECT_EQ(segments->selectedIndex(), 1);
  tab();
  key(Qt::Key_Up);
  EXPECT_EQ(volume->value(), 6);
  key(Qt::Key_Space);
  // The count runs from the start of the test, so 1 also shows that the earlier Space never
  // reached the shortcut.
  EXPECT_EQ(played, 1) << "a control that does not use Space leaves it to the shortcut";
}

}  // namespace
}  // namespace varkoon
