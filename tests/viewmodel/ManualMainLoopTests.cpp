/*
 * Drives a hand-advanced main loop and checks that tasks and repeating timers fire in due order,
 * that a cancelled task does not run and that a timer can end itself inside its own callback.
 */
#include "viewmodel/support/ManualMainLoop.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace varkoon {
namespace {

using testkit::ManualMainLoop;

TEST(ManualMainLoop, FiresDueWorkInOrderAtItsOwnTime) {
  ManualMainLoop loop;
  std::vector<std::pair<std::string, long>> log;  // what fired, at which millisecond
  auto note = [&](std::string what) {
    return [&log, &loop, what] { log.emplace_back(what, std::lround(loop.now() * 1000)); };
  };
  auto late = loop.scheduleTask(0.8, note("late"));
  auto early = loop.scheduleTask(0.3, note("early"));
  auto cancelled = loop.scheduleTask(0.5, note("cancelled"));
  auto timer = loop.startRepeatingTimer(0.25, note("timer"));
  // The 0.5 task falls due together with the timer's second firing, so just one entry at 500 may
  // appear in the log.
  cancelled->cancel();
  loop.advance(0.8);
  const std::vector<std::pair<std::string, long>> expected{
      {"timer", 250}, {"early", 300}, {"timer", 500}, {"timer", 750}, {"late", 800}};
  EXPECT_EQ(log, expected);
  EXPECT_EQ(loop.pendingCount(), 1u) << "only the timer is left";
}

TEST(ManualMainLoop, ATimerMayDestroyItsOwnHandle) {
  ManualMainLoop loop;
  int firings = 0;
  std::unique_ptr<MainLoop::Handle> timer;
  timer = loop.startRepeatingTimer(0.1, [&] {
    // A 0.1 s timer could fire about ten times in one second; dropping the handle in the third
    // call stops the rest.
    if (++firings == 3) timer.reset();
  });
  loop.advance(1.0);
  EXPECT_EQ(firings, 3);
  EXPECT_EQ(loop.repeatingCount(), 0u);
}

}  // namespace
}  // namespace varkoon
