// The background save on the real main loop: its writes run on the loop's
// background thread and their outcome comes back to the main thread.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "app/adapters/QtMainLoop.hpp"
#include "files/AtomicWrite.hpp"
#include "support/TempDir.hpp"
#include "viewmodel/documents/Autosave.hpp"
#include "viewmodel/support/TempoSongs.hpp"

namespace varkoon {
namespace {

namespace fs = std::filesystem;

using testkit::songWithTempo;
using testkit::tempoIn;

// Holds the loop's background thread until opened, so that a save waits in line.
class Gate {
 public:
  explicit Gate(MainLoop& loop) {
    loop.runInBackground([this] {
      std::unique_lock lock(mutex_);
      opened_.wait(lock, [this] { return open_; });
    });
  }
  void open() {
    const std::lock_guard lock(mutex_);
    open_ = true;
    opened_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

struct QtAutosave : ::testing::Test {
  testkit::TempDir dir;
  fs::path url = dir / "Autosave.varkoon";
  fs::path document = dir / "Song.varkoon";
  QtMainLoop loop;
  Signal task;
  int saved = 0;
  std::vector<std::string> alerts;
  std::thread::id mainThread = std::this_thread::get_id();
  bool toldOffTheMainThread = false;
  Autosave autosave{loop, url, task,
                    {.documentSaved = [this] { ++saved; },
                     .alert = [this](std::string m) {
                       toldOffTheMainThread |= std::this_thread::get_id() != mainThread;
                       alerts.push_back(std::move(m));
                     }}};

  // Schedules a save and lets its quiet delay pass, so that it goes to the worker.
  void handOver(int64_t tempo, const fs::path& to) {
    autosave.schedule(songWithTempo(tempo), to);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !autosave.isPending(); }, 5000));
  }

  // Once the writes have landed, everything they posted is in the queue.
  void deliver() {
    autosave.waitForWrites();
    QCoreApplication::processEvents();
  }
};

// A save given while another is in line lands after it, and only the last
// one clears the unsaved mark.
TEST_F(QtAutosave, ASaveGivenWhileOneIsInFlightWritesTheNewerBytesLast) {
  Gate gate(loop);
  handOver(130, document);
  handOver(140, document);
  gate.open();
  deliver();
  EXPECT_EQ(tempoIn(document), 140);
  EXPECT_EQ(tempoIn(url), 140);
  EXPECT_EQ(saved, 1) << "the older save finished after the newer edit";
}

// The quit's flush waits for the write in flight, then writes the newest song.
TEST_F(QtAutosave, AFlushWaitsForTheWriteInFlight) {
  Gate gate(loop);
  handOver(130, document);
  std::thread opener([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    gate.open();
  });
  autosave.flush(songWithTempo(150), document, true);
  opener.join();
  EXPECT_EQ(tempoIn(document), 150);
  EXPECT_EQ(tempoIn(url), 150);
}

TEST_F(QtAutosave, AFailingSaveIsToldOnceOnTheMainThread) {
  const auto folder = dir / "folder";
  ASSERT_FALSE(atomicWrite(folder, "a plain file where the folder should be"));
  for (int i = 0; i < 3; ++i) handOver(120 + i, folder / "Song.varkoon");
  deliver();
  EXPECT_EQ(alerts.size(), 1u);
  EXPECT_FALSE(toldOffTheMainThread);
  EXPECT_EQ(saved, 0);
  EXPECT_EQ(tempoIn(url), 122);
}

}  // namespace
}  // namespace varkoon
