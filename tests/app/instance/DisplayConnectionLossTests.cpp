/*
 * Checks a hook that watches Qt's log for the warnings that announce a lost X11 connection. The
 * fixture installs record() before a test creates its hook, so logged shows what the hook passes
 * on to the earlier handler.
 */
#include "app/instance/DisplayConnectionLoss.hpp"

#include <gtest/gtest.h>

#include <QStringList>
#include <QtGlobal>
#include <thread>

namespace varkoon {
namespace {

// A global, because a Qt message handler is a plain function with no room for context.
QStringList logged;

void record(QtMsgType, const QMessageLogContext&, const QString& message) { logged.append(message); }

// Collects what reaches the handler installed before the hook.
class DisplayConnectionLossTest : public ::testing::Test {
 protected:
  void SetUp() override {
    logged.clear();
    previous_ = qInstallMessageHandler(record);
  }
  void TearDown() override { qInstallMessageHandler(previous_); }

 private:
  QtMessageHandler previous_ = nullptr;
};

TEST_F(DisplayConnectionLossTest, RunsOnceOnEitherOfQtsLastWarnings) {
  for (const char* last : {"The X11 connection broke (error 1). Did the X11 server die?",
                           "The X11 connection broke: I/O error (code 1)"}) {
    SCOPED_TRACE(last);
    logged.clear();
    int calls = 0;
    const DisplayConnectionLoss hook([&] { ++calls; });
    ASSERT_TRUE(hook.active());
    // Neither another XCB warning nor a debug line with the same opening words may count as the
    // loss.
    qWarning("QXcbConnection: XCB error: 3 (BadWindow)");
    qDebug("The X11 connection broke, said a debug line");
    EXPECT_EQ(calls, 0);
    qWarning("%s", last);
    EXPECT_EQ(calls, 1);
    qWarning("The X11 connection broke: I/O error (code 1)");  // Xlib may follow the dispatcher
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(logged.size(), 4);  // every message still goes on
    // Two harmless messages came first, so the decisive one is at index 2.
    EXPECT_EQ(logged.at(2), last);
  }
}

TEST_F(DisplayConnectionLossTest, IgnoresOtherThreadsAndGivesThePreviousHandlerBack) {
  int calls = 0;
  {
    const DisplayConnectionLoss hook([&] { ++calls; });
    const DisplayConnectionLoss second([] {});
    EXPECT_FALSE(second.active());  // one at a time
    // Joined at once, so the message has been handled before calls is checked.
    std::thread([] { qWarning("The X11 connection broke (error 1). Did the X11 server die?"); }).join();
    EXPECT_EQ(calls, 0);
  }
  qWarning("The X11 connection broke (error 1). Did the X11 server die?");
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(logged.size(), 2);
}

}  // namespace
}  // namespace varkoon
