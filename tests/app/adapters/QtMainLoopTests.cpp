#include "app/adapters/QtMainLoop.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <thread>

namespace varkoon {
namespace {

TEST(QtMainLoop, RepeatingTimerFiresUntilItsHandleGoes) {
  QtMainLoop loop;
  int fired = 0;
  auto timer = loop.startRepeatingTimer(0.005, [&] { ++fired; });
  EXPECT_TRUE(QTest::qWaitFor([&] { return fired >= 3; }, 2000));
  timer.reset();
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
    if (++fired == 2) timer.reset();
  });
  QTest::qWait(50);
  EXPECT_EQ(fired, 2);
}

TEST(QtMainLoop, HandleOutlivingItsLoopNeverFiresAgain) {
  auto loop = std::make_unique<QtMainLoop>();
  int fired = 0;
  auto timer = loop->startRepeatingTimer(0.002, [&] { ++fired; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return fired > 0; }, 2000));
  loop.reset();
  const int firedBefore = fired;
  QTest::qWait(30);
  EXPECT_EQ(fired, firedBefore);
  timer->cancel();
  timer.reset();
}

// How the background save and play() replace a pending timer: the new handle
// is assigned over the old one, so the old one dies after the new one exists.
// Qt hands the freed id of a finished timer to the next one.
TEST(QtMainLoop, TaskAssignedOverAFinishedOneFires) {
  QtMainLoop loop;
  int fired = 0;
  std::unique_ptr<MainLoop::Handle> task = loop.scheduleTask(0.005, [&] { ++fired; });
  for (int round = 1; round <= 4; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired == round; }, 2000));
    task = loop.scheduleTask(0.005, [&] { ++fired; });
  }
  EXPECT_TRUE(QTest::qWaitFor([&] { return fired == 5; }, 2000));
}

TEST(QtMainLoop, RepeatingTimerReplacedWhileRunning) {
  QtMainLoop loop;
  int oldTicks = 0;
  int newTicks = 0;
  std::unique_ptr<MainLoop::Handle> timer = loop.startRepeatingTimer(0.002, [&] { ++oldTicks; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return oldTicks >= 2; }, 2000));
  timer = loop.startRepeatingTimer(0.002, [&] { ++newTicks; });
  const int oldAtReplace = oldTicks;
  EXPECT_TRUE(QTest::qWaitFor([&] { return newTicks >= 3; }, 2000));
  EXPECT_EQ(oldTicks, oldAtReplace);
}

TEST(QtMainLoop, CancelInsideTheCallbackStopsTheTimer) {
  QtMainLoop loop;
  int fired = 0;
  std::unique_ptr<MainLoop::Handle> timer;
  timer = loop.startRepeatingTimer(0.002, [&] {
    if (++fired == 2) timer->cancel();
  });
  QTest::qWait(50);
  EXPECT_EQ(fired, 2);
}

// A handle replaced from inside its own callback: the old timer goes, the
// new one runs.
TEST(QtMainLoop, CallbackMayReplaceItsOwnHandle) {
  QtMainLoop loop;
  int oldTicks = 0;
  int newTicks = 0;
  std::unique_ptr<MainLoop::Handle> timer;
  timer = loop.startRepeatingTimer(0.002, [&] {
    ++oldTicks;
    timer = loop.startRepeatingTimer(0.002, [&] { ++newTicks; });
  });
  EXPECT_TRUE(QTest::qWaitFor([&] { return newTicks >= 3; }, 2000));
  EXPECT_EQ(oldTicks, 1);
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

// Rung from a thread of its own as a MIDI thread would: the callback runs on
// the main thread, many rings before it runs fold into one, and a bell rung
// again after it ran is answered again.
TEST(QtMainLoop, BellRungFromAnotherThreadRunsItsCallbackOnTheMainThread) {
  QtMainLoop loop;
  int answered = 0;
  bool onMainThread = true;
  const auto bell = loop.makeBell([&] {
    ++answered;
    onMainThread = onMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
  });
  std::thread([&] {
    for (int i = 0; i < 1000; ++i) bell->ring();
  }).join();
  ASSERT_TRUE(QTest::qWaitFor([&] { return answered > 0; }, 2000));
  QCoreApplication::processEvents();
  EXPECT_EQ(answered, 1);
  std::thread([&] { bell->ring(); }).join();
  EXPECT_TRUE(QTest::qWaitFor([&] { return answered == 2; }, 2000));
  EXPECT_TRUE(onMainThread);
}

}  // namespace
}  // namespace varkoon
