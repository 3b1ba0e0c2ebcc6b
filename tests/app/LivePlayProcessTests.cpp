// The real editor playing what is pressed on the computer keyboard, recorded
// through SDL's disk driver: a played-in note sounds with its channel's own
// sound, as the song would play it.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <vector>

#include "app/support/DrivenEditor.hpp"
#include "app/support/EditorEnvironment.hpp"
#include "app/support/RecordedSound.hpp"
#include "files/AtomicWrite.hpp"
#include "document/ProjectStore.hpp"
#include "support/TempDir.hpp"

namespace varkoon {
namespace {

using testkit::qpath;

constexpr double rate = 44100;  // what SDL's disk driver plays at
constexpr int keyZ = 44;        // evdev code: the keyboard piano's C

float peak(const std::vector<float>& s, size_t from, size_t to) {
  float loudest = 0;
  for (size_t i = from; i < std::min(to, s.size()); ++i) loudest = std::max(loudest, std::abs(s[i]));
  return loudest;
}

size_t firstSound(const std::vector<float>& s) {
  return static_cast<size_t>(std::find_if(s.begin(), s.end(), [](float x) { return x != 0; }) - s.begin());
}

class LivePlayProcessTest : public ::testing::Test {
 protected:
  void startWith(const Project& project) {
    const auto path = sandbox.path() / "song.varkoon";
    ASSERT_EQ(atomicWrite(path, project_store::encode(project)), std::nullopt);
    QProcessEnvironment env = testkit::editorEnvironment(sandbox.path(), "offscreen");
    testkit::recordSoundInto(env, sound());
    testkit::startDriven(editor, env, sandbox.path(), {qpath(path)});
  }
  std::string send(const QString& command) { return testkit::sendCommand(editor, command); }
  // What was heard, once `seconds` of it have passed since the first sound.
  std::vector<float> soundFor(double seconds) {
    QElapsedTimer clock;
    clock.start();
    std::vector<float> s = testkit::recordedSound(sound());
    while (s.size() < firstSound(s) + static_cast<size_t>(seconds * rate) && clock.elapsed() < 15000) {
      QTest::qWait(20);
      s = testkit::recordedSound(sound());
    }
    return s;
  }
  std::filesystem::path sound() const { return sandbox.path() / "out.raw"; }

  testkit::TempDir sandbox;
  QProcess editor;
};

TEST_F(LivePlayProcessTest, AKeyHeldOnAPluckedChannelDiesAwayWhileItIsHeld) {
  Project song;
  song.channels[0].envelope = envelope_preset::shape(EnvelopePreset::pluck, ChannelKind::pulse1);
  startWith(song);
  ASSERT_EQ(send("key-down " + QString::number(keyZ)), "ok");
  const std::vector<float> heard = soundFor(0.5);
  ASSERT_EQ(send("key-up " + QString::number(keyZ)), "ok");
  const size_t first = firstSound(heard);
  ASSERT_GE(heard.size(), first + static_cast<size_t>(0.5 * rate)) << "the key was heard";
  EXPECT_GT(peak(heard, first, first + static_cast<size_t>(0.05 * rate)), 0.05f) << "the pluck's start";
  // The pluck decays to nothing in 0.18 s; the kind's default would still
  // sustain at 0.72 of the level.
  EXPECT_EQ(peak(heard, first + static_cast<size_t>(0.3 * rate), first + static_cast<size_t>(0.5 * rate)), 0.0f);
  editor.closeWriteChannel();
  editor.terminate();
  ASSERT_TRUE(editor.waitForFinished(15000));
}

}  // namespace
}  // namespace varkoon
