/*
 * Raises real signals in the test process to check that each becomes one callback, run later by
 * the event loop, and that destroying the object restores the earlier handlers.
 */
#include "app/TerminationSignals.hpp"

#include <gtest/gtest.h>

#include <QTest>
#include <csignal>

namespace varkoon {
namespace {

TEST(TerminationSignals, TurnsEachSignalIntoOneCallOnTheEventLoop) {
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    int calls = 0;
    const TerminationSignals handler([&] { ++calls; });
    ASSERT_TRUE(handler.active());
    std::raise(signal);
    EXPECT_EQ(calls, 0);  // nothing runs inside the handler
    EXPECT_TRUE(QTest::qWaitFor([&] { return calls > 0; }, 2000));
    // Gives a second, unwanted call time to show up.
    QTest::qWait(20);
    EXPECT_EQ(calls, 1);
  }
}

TEST(TerminationSignals, GivesThePreviousHandlersBack) {
  // Static because a lambda used as a signal handler cannot capture.
  static volatile sig_atomic_t previousCalls = 0;
  const auto previous = std::signal(SIGTERM, [](int) { previousCalls = previousCalls + 1; });
  {
    const TerminationSignals handler([] {});
    const TerminationSignals second([] {});
    EXPECT_FALSE(second.active());  // one at a time
  }
  // With no handler restored, SIGTERM would by default end the test process here.
  std::raise(SIGTERM);
  EXPECT_EQ(previousCalls, 1);
  std::signal(SIGTERM, previous);
}

}  // namespace
}  // namespace varkoon
