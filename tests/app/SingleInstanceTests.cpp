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
bool forwardFromAnotherLaunch(const testing::TempDir& dir, const QString& file) {
  std::future<bool> forwarded = std::async(std::launch::async, [&dir, file] {
    SingleInstance launch(folder(dir));
    return !launch.becomePrimary() && launch.forward(file, 3000);
  });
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
  for (const QString& file : {QString("/home/someone/my tune.varkoon"), QString()}) {
    SCOPED_TRACE(file.toStdString());
    received.clear();
    EXPECT_TRUE(forwardFromAnotherLaunch(dir, file));
    ASSERT_EQ(received.count(), 1);
    EXPECT_EQ(received.first().first().toString(), file);
  }
}

TEST(SingleInstance, StaleSocketFileDoesNotStopANewEditor) {
  const testing::TempDir dir;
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
