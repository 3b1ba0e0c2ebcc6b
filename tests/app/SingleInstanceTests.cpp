/*
 * Runs several launches inside one test process, each a SingleInstance on the same temporary
 * folder, to show that one becomes the editor and the others hand their file to it. The editor
 * lives on the test's thread and needs its event loop to receive anything, so a forwarding launch
 * runs on a second thread. What arrives is read from the documentReceived signal, as file and
 * token.
 */
#include "app/SingleInstance.hpp"

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <chrono>
#include <future>

#include "support/TempDir.hpp"

namespace varkoon {
namespace {

QString folder(const testing::TempDir& dir) { return QString::fromStdString(dir.path().string()); }

// A second launch blocks on its socket, as it does in its own process; the
// editor's event loop keeps running meanwhile.
bool forwardFromAnotherLaunch(const testing::TempDir& dir, const QString& file, const QString& token = {}) {
  // The launch object is created on the thread that uses it. `dir` may be captured by reference
  // because a future from std::async waits for its thread when destroyed, even if the wait below
  // gives up first.
  std::future<bool> forwarded = std::async(std::launch::async, [&dir, file, token] {
    SingleInstance launch(folder(dir));
    return !launch.becomePrimary() && launch.forward(file, 3000, token);
  });
  // Polls with a zero wait so that the event loop keeps turning; calling get() at once would block
  // the very loop that has to answer. The limit is above the 3000 given to forward(), which can
  // therefore fail by itself first.
  const bool finished = QTest::qWaitFor(
      [&] { return forwarded.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 5000);
  return finished && forwarded.get();
}

TEST(SingleInstance, OnlyTheFirstBecomesTheEditor) {
  const testing::TempDir dir;
  SingleInstance first(folder(dir));
  SingleInstance second(folder(dir));
  EXPECT_TRUE(first.becomePrimary());
  EXPECT_FALSE(second.becomePrimary());
}

TEST(SingleInstance, ForwardedFileReachesTheEditor) {
  const testing::TempDir dir;
  SingleInstance editor(folder(dir));
  ASSERT_TRUE(editor.becomePrimary());
  QSignalSpy received(&editor, &SingleInstance::documentReceived);
  // The empty pair matters: a launch without a file must still reach the editor as one signal.
  const std::pair<QString, QString> requests[] = {
      {"/home/someone/my tune.varkoon", ""},
      {"", ""},
      {"/x.varkoon", "kwin-1234_TIME42"},
  };
  for (const auto& [file, token] : requests) {
    SCOPED_TRACE((file + " " + token).toStdString());
    // The spy collects across rows; clearing it makes the count of 1 hold for each request.
    received.clear();
    EXPECT_TRUE(forwardFromAnotherLaunch(dir, file, token));
    ASSERT_EQ(received.count(), 1);
    EXPECT_EQ(received.first().at(0).toString(), file);
    EXPECT_EQ(received.first().at(1).toString(), token);
  }
}

TEST(SingleInstance, StaleSocketFileDoesNotStopANewEditor) {
  const testing::TempDir dir;
  // The temporary QFile closes at the end of the statement but leaves a plain file at the socket's
  // path, with nobody listening behind it.
  QFile(SingleInstance(folder(dir)).socketPath()).open(QIODevice::WriteOnly);  // left by a crash
  SingleInstance editor(folder(dir));
  ASSERT_TRUE(editor.becomePrimary());
  QSignalSpy received(&editor, &SingleInstance::documentReceived);
  EXPECT_TRUE(forwardFromAnotherLaunch(dir, "/x.varkoon"));
  EXPECT_EQ(received.count(), 1);
}

TEST(SingleInstance, ForwardingWithoutAnEditorGivesUp) {
  const testing::TempDir dir;
  SingleInstance launch(folder(dir));
  EXPECT_FALSE(launch.forward("/x.varkoon", 200));
}

}  // namespace
}  // namespace varkoon
