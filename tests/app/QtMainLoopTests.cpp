/*
 * Checks when repeating timers and one-shot tasks fire and what stops them, on real time. Nothing
 * here fires by itself: each test keeps the handle it was given and lets events run, through qWait
 * or a dialog's exec.
 */
#include "app/QtMainLoop.hpp"

#include <gtest/gtest.h>

#include <QDialog>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

namespace varkoon {
namespace {

TEST(QtMainLoop, RepeatingTimerFiresUntilItsHandleGoes) {
  QtMainLoop loop;
  int fired = 0;
  auto timer = loop.startRepeatingTimer(0.005, [&] { ++fired; });
  EXPECT_TRUE(QTest::qWaitFor([&] { return fired >= 3; }, 2000));
  timer.reset();
  // Read only after the handle is gone; the 40 ms that follow would fit eight more periods of 5
  // ms.
  const int stoppedAt = fired;
  QTest::qWait(40);
  EXPECT_EQ(fired, stoppedAt);
}

TEST(QtMainLoop, TaskFiresOnceAfterItsDelay) {
  QtMainLoop loop;
  int fired = 0;
  QElapsedTimer clock;
  clock.start();
  qint64 firedAfter = 0;
  const auto task = loop.scheduleTask(0.05, [&] {
    ++fired;
    firedAfter = clock.elapsed();
  });
  EXPECT_TRUE(QTest::qWaitFor([&] { return fired > 0; }, 2000));
  QTest::qWait(80);
  EXPECT_EQ(fired, 1);
  // The delay is 50 ms; 45 leaves room for a timer that fires slightly early.
  EXPECT_GE(firedAfter, 45);
}

TEST(QtMainLoop, CancelledTaskNeverFires) {
  QtMainLoop loop;
  bool fired = false;
  const auto task = loop.scheduleTask(0.01, [&] { fired = true; });
  task->cancel();
  QTest::qWait(40);
  EXPECT_FALSE(fired);
}

TEST(QtMainLoop, TimerMayDestroyItsOwnHandle) {
  QtMainLoop loop;
  int fired = 0;
  std::unique_ptr<MainLoop::Handle> timer;
  timer = loop.startRepeatingTimer(0.002, [&] {
    // Destroys the handle from inside the callback it keeps going. The 50 ms wait has room for
    // many more periods of 2 ms, so a timer that survived would push the count past 2.
    if (++fired == 2) timer.reset();
  });
  QTest::qWait(50);
  EXPECT_EQ(fired, 2);
}

TEST(QtMainLoop, HandleMayOutliveTheLoop) {
  auto loop = std::make_unique<QtMainLoop>();
  auto timer = loop->startRepeatingTimer(0.002, [] {});
  // From here the handle has no loop behind it: cancelling and then destroying it must not touch
  // the loop, and reaching the end is the proof.
  loop.reset();
  timer->cancel();
  timer.reset();
  SUCCEED();
}

// The playhead and the background save go on while a modal dialog runs.
TEST(QtMainLoop, FiresInsideAModalDialogsLoop) {
  QtMainLoop loop;
  QDialog dialog;
  int ticks = 0;
  bool taskRan = false;
  const auto timer = loop.startRepeatingTimer(0.005, [&] { ++ticks; });
  const auto task = loop.scheduleTask(0.03, [&] { taskRan = true; });
  QTimer::singleShot(150, &dialog, &QDialog::reject);
  dialog.exec();
  EXPECT_GE(ticks, 5);
  EXPECT_TRUE(taskRan);
}

}  // namespace
}  // namespace varkoon
