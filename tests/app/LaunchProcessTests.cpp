// Launching the real editor while another runs or after one crashed.
#include <gtest/gtest.h>

#include "app/support/EditorProcess.hpp"

namespace varkoon {
namespace {

using namespace testkit;

// SDL and what it brings load with the sound module when the device first
// opens, and RtMidi and JACK with the MIDI module when the MIDI system is
// first looked for, both after the window is up (PlaybackProcessTests and
// MidiProcessTests play through them), so none of them is among what the
// loader maps before main().
TEST(EditorLaunchTest, TheSoundAndMidiLibrariesAreNotLoadedAtStart) {
  QProcess ldd;
  ldd.start("ldd", {VARKOON_EDITOR_BINARY});
  ASSERT_TRUE(ldd.waitForFinished());
  const QString loaded = ldd.readAllStandardOutput();
  ASSERT_TRUE(loaded.contains("libQt6Widgets")) << loaded.toStdString();
  for (const char* library : {"libSDL2", "libpulse", "libwayland-client", "libdrm", "librtmidi", "libjack", "libasound"})
    EXPECT_FALSE(loaded.contains(library)) << library;
}

TEST_F(EditorProcessTest, SecondLaunchHandsItsFileToTheRunningEditor) {
  QProcess editor;
  start(editor, {});
  ASSERT_TRUE(waitUntilReady(editor));
  const Project song = songWithTempo(211);
  document("forwarded.varkoon", song);

  QProcess second;
  start(second, {"forwarded.varkoon"});
  ASSERT_TRUE(second.waitForFinished(10000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_FALSE(second.readAllStandardError().contains("first paint"));  // it never opened a window

  terminateCleanly(editor);
  EXPECT_EQ(autosaved(), song);
}

TEST_F(EditorProcessTest, CrashedEditorDoesNotBlockTheNextStart) {
  QProcess crashed;
  start(crashed, {});
  ASSERT_TRUE(waitUntilReady(crashed));
  ::kill(static_cast<pid_t>(crashed.processId()), SIGKILL);
  ASSERT_TRUE(crashed.waitForFinished(10000));

  const Project song = songWithTempo(66);
  document("after-crash.varkoon", song);
  QProcess editor;
  start(editor, {"after-crash.varkoon"});
  ASSERT_TRUE(waitUntilReady(editor));
  terminateCleanly(editor);
  EXPECT_EQ(autosaved(), song);
}

}  // namespace
}  // namespace varkoon
