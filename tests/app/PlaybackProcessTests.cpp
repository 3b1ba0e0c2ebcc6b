// The real editor's sound device over real time: playing, stopping, idling
// and a device that will not start.
#include <gtest/gtest.h>

#include "app/support/EditorProcess.hpp"
#include "app/support/ProcessThreads.hpp"
#include "files/FileRead.hpp"
#include "viewmodel/playback/Transport.hpp"

namespace varkoon {
namespace {

using namespace testkit;

// SDL keeps a paused device's thread waking 90 times a second; the editor
// lets the device go once it has been paused a while, and then sleeps.
TEST_F(EditorProcessTest, AnIdleEditorLetsTheAudioDeviceGoAndSleeps) {
  document("song.varkoon", songWithTempo(120));
  QProcess editor;
  start(editor, {"song.varkoon"});
  ASSERT_TRUE(waitUntilReady(editor));
  const qint64 pid = editor.processId();
  // Opened once the window has been painted.
  EXPECT_TRUE(QTest::qWaitFor([&] { return hasAudioThread(pid); }, 5000));
  QElapsedTimer clock;
  clock.start();
  const auto limit = static_cast<qint64>((Transport::pausedBeforeClose + 8) * 1000);
  while (hasAudioThread(pid) && clock.elapsed() < limit) QTest::qWait(200);
  EXPECT_FALSE(hasAudioThread(pid)) << "the device's thread is gone";
  EXPECT_GE(clock.elapsed(), static_cast<qint64>((Transport::pausedBeforeClose - 1) * 1000)) << "not before its time";
  const int64_t before = contextSwitches(pid);
  QTest::qWait(2000);
  EXPECT_LT(contextSwitches(pid) - before, 20) << "wakeups in two idle seconds";
  terminateCleanly(editor);
}

// SDL knows no such driver, so the device never opens: the window says why
// from the start, and Space says it again instead of playing silently.
TEST_F(DrivenEditorTest, AnAudioDeviceThatWillNotStartIsSaidInTheWindow) {
  audioDriver = "nonexistent";
  startDriven();
  const std::string prefix = "No sound: ";
  const std::string status = send("transport-status");
  ASSERT_TRUE(status.starts_with(prefix) && status.size() > prefix.size()) << status;
  EXPECT_EQ(send("modal"), "none") << "starting alerts nothing";
  ASSERT_EQ(send("key Space"), "ok");
  EXPECT_TRUE(testkit::waitForReply(editor, "modal",
                                    "message: Could not start the audio engine: " + status.substr(prefix.size())));
  EXPECT_EQ(send("answer OK"), "ok");
  EXPECT_EQ(send("transport-status"), status) << "the line stays while the device fails";
  terminateCleanly(editor);
}

// One bar at 300 BPM lasts 0.8 s.
TEST_F(DrivenEditorTest, PlayWhilePlayingRestartsAndPlaybackEndsByItself) {
  Project song;
  song.tempo = 300;
  song.bars = 1;
  song.loop = false;
  song.channels[0].notesToEdit(0).push_back(Note{.pitch = 60, .start = 0, .length = 16});
  document("short.varkoon", song);
  startDriven({"short.varkoon"});
  ASSERT_EQ(send("click-play"), "ok");
  QTest::qWait(400);
  ASSERT_GE(std::stoll(send("playhead")), 4);
  ASSERT_EQ(send("click-play"), "ok");

  // The playhead goes back to the start, moves on from there and stops at
  // the end without being asked.
  QElapsedTimer clock;
  clock.start();
  std::vector<int64_t> seen;
  while (clock.elapsed() < 5000) {
    seen.push_back(std::stoll(send("playhead")));
    if (seen.back() == -1) break;
    QTest::qWait(15);
  }
  ASSERT_GE(seen.size(), 2u);
  EXPECT_LE(*std::min_element(seen.begin(), seen.end() - 1), 3);
  EXPECT_GE(*std::max_element(seen.begin(), seen.end()), 12);
  EXPECT_EQ(seen.back(), -1);
  EXPECT_LT(clock.elapsed(), 3000);
  terminateCleanly(editor);
}

// A new user's song: a note, a second slot with a pattern of its own, then
// playback from that slot, which starts at its first tick.
TEST_F(DrivenEditorTest, ATwoSlotSongPlaysFromTheSecondSlot) {
  startDriven();
  ASSERT_EQ(send("click-cell 60 0"), "ok");
  ASSERT_EQ(send("key Ctrl+Shift+I"), "ok");  // Insert Slot, selected
  ASSERT_EQ(send("click-cell 67 8"), "ok");     // the empty cell's first note makes pattern B
  EXPECT_EQ(send("order"), "A A A A|B - - -");
  ASSERT_EQ(send("click-strip 0 0"), "ok");
  ASSERT_EQ(send("click-strip 1 0"), "ok");
  EXPECT_EQ(send("note-list"), "67:8:1");  // the strip's selection is the roll's
  ASSERT_EQ(send("key Shift+Space"), "ok");

  const int64_t slotTicks = 4 * Project::ticksPerBar;
  QElapsedTimer clock;
  clock.start();
  std::vector<int64_t> seen;
  while (clock.elapsed() < 800) {
    if (const int64_t tick = std::stoll(send("playhead")); tick >= 0) seen.push_back(tick);
    QTest::qWait(15);
  }
  ASSERT_FALSE(seen.empty());
  EXPECT_GE(*std::min_element(seen.begin(), seen.end()), slotTicks);
  EXPECT_LT(*std::max_element(seen.begin(), seen.end()), slotTicks + 8);

  // Undoing everything leaves one slot again, as the autosave file says.
  for (int step = 0; step < 3; ++step) ASSERT_EQ(send("key Ctrl+Z"), "ok");
  EXPECT_EQ(send("order"), "A A A A");
  terminateCleanly(editor);
  const auto bytes = readWholeFile(autosave());
  ASSERT_TRUE(bytes);
  const auto song = project_store::decode(bytes.value());
  ASSERT_TRUE(song);
  EXPECT_EQ(song.value().order.size(), 1u);
  EXPECT_TRUE(song.value().channels[0].pattern(0).notes.empty());
}

}  // namespace
}  // namespace varkoon
