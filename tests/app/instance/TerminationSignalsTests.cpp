/*
 * Raises real signals in the test process to check that a live handler defers its callback to the
 * event loop, gives way to a handler already active, and restores the earlier disposition when
 * destroyed.
 */
#include "app/instance/TerminationSignals.hpp"

#include <gtest/gtest.h>

#include <QTest>
#include <csignal>

namespace varkoon {
namespace {

TEST(TerminationSignals, TurnsEachSignalIntoOneCallOnTheEventLoop) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    int calls = 0;
    const TerminationSignals handler([&] { ++calls; });
    ASSERT_TRUE(handler.active());
    std::raise(signal);
    EXPECT_EQ(calls, 0);  // nothing runs inside the handler
    EXPECT_TRUE(QTest::qWaitFor([&] { return calls > 0; }, 2000));
    // Keeps the event loop running after the first call, so that a second call for the same signal
    // would be counted.
    QTest::qWait(20);
    EXPECT_EQ(calls, 1);
  }
}

TEST(TerminationSignals, GivesThePreviousHandlersBack) {
  static volatile sig_atomic_t previousCalls = 0;
  const auto previous = std::signal(SIGTERM, [](int) { previousCalls = previousCalls + 1; });
  {
    const TerminationSignals handler([] {});
    const TerminationSignals second([] {});
    EXPECT_FALSE(second.active());  // one at a time
  }
  std::raise(SIGTERM);
  EXPECT_EQ(previousCalls, 1);
  std::signal(SIGTERM, previous);
}

TEST(TerminationSignals, LeavesAnIgnoredSignalIgnored) {
  const auto previous = std::signal(SIGHUP, SIG_IGN);  // as nohup starts a program
  int calls = 0;
  {
    const TerminationSignals handler([&] { ++calls; });
    ASSERT_TRUE(handler.active());
    std::raise(SIGHUP);
    QTest::qWait(50);
  }
  EXPECT_EQ(calls, 0);
  // std::signal returns the disposition it replaces, so this one call both restores the old one
  // and shows that SIGHUP was still ignored.
  EXPECT_EQ(std::signal(SIGHUP, previous), SIG_IGN);
}

}  // namespace
}  // namespace varkoon
