// The real editor with MIDI: a JACK server of the test's own (the dummy
// driver, no sound card), a JACK MIDI client that plays into the editor's
// "Varkoon" port, and SDL's disk driver recording what the editor sounds.
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <array>
#include <atomic>
#include <cmath>
#include <fstream>
#include <vector>

#include "app/support/DrivenEditor.hpp"
#include "app/support/EditorEnvironment.hpp"
#include "audio/SpscQueue.hpp"
#include "model/AtomicWrite.hpp"
#include "model/ProjectStore.hpp"
#include "support/TempDir.hpp"

namespace varkoon {
namespace {

using testkit::qpath;

constexpr int timeout = 15000;
const std::string serverName = "varkoon-test-" + std::to_string(::getpid());

void quiet(const char*) {}

// A MIDI output port; the process callback writes what play() queued.
class MidiPlayer {
 public:
  MidiPlayer() {
    jack_set_error_function(quiet);
    jack_set_info_function(quiet);
    QElapsedTimer clock;
    clock.start();
    while (!client_ && clock.elapsed() < timeout) {
      client_ = jack_client_open("varkoon-test-player", JackNoStartServer, nullptr);
      if (!client_) QTest::qWait(100);
    }
    if (!client_) return;
    port_ = jack_port_register(client_, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback(client_, process, this);
    jack_activate(client_);
  }
  ~MidiPlayer() {
    if (client_) jack_client_close(client_);
  }
  bool ready() const { return client_ && port_; }

  // Connects to the editor's port once it is there.
  bool connectTo(const char* editorPort) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeout) {
      if (jack_port_by_name(client_, editorPort))
        return jack_connect(client_, jack_port_name(port_), editorPort) == 0;
      QTest::qWait(100);
    }
    return false;
  }
  void play(uint8_t status, uint8_t key, uint8_t velocity) { ASSERT_TRUE(queue_.push({status, key, velocity})); }

 private:
  static int process(jack_nframes_t frames, void* self) {
    auto& player = *static_cast<MidiPlayer*>(self);
    void* const buffer = jack_port_get_buffer(player.port_, frames);
    jack_midi_clear_buffer(buffer);
    while (const auto message = player.queue_.pop()) jack_midi_event_write(buffer, 0, message->data(), 3);
    return 0;
  }

  jack_client_t* client_ = nullptr;
  jack_port_t* port_ = nullptr;
  SpscQueue<std::array<uint8_t, 3>, 64> queue_;
};

class MidiProcessTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new QProcess;
    server_->setProcessChannelMode(QProcess::MergedChannels);
    server_->start(VARKOON_JACKD, {"-n", QString::fromStdString(serverName), "--no-realtime", "-d", "dummy",
                                   "-r", "44100", "-p", "256"});
    ::setenv("JACK_DEFAULT_SERVER", serverName.c_str(), 1);
    ::setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
  }
  static void TearDownTestSuite() {
    server_->terminate();
    if (!server_->waitForFinished(5000)) server_->kill();
    delete server_;
  }

  void startDriven(const QString& jackServer, const QStringList& arguments = {}) {
    QProcessEnvironment env = testkit::editorEnvironment(sandbox.path(), "offscreen");
    env.insert("JACK_DEFAULT_SERVER", jackServer);
    env.insert("SDL_AUDIODRIVER", "disk");
    env.insert("SDL_DISKAUDIOFILE", qpath(sound()));
    testkit::startDriven(editor, env, sandbox.path(), arguments);
  }
  std::string send(const QString& command) { return testkit::sendCommand(editor, command); }
  void stop() {
    editor.closeWriteChannel();
    editor.terminate();
    ASSERT_TRUE(editor.waitForFinished(timeout));
  }
  std::filesystem::path sound() const { return sandbox.path() / "out.raw"; }
  // The left channel of the disk driver's float32 stereo file.
  std::vector<float> recorded() const {
    std::ifstream in(sound(), std::ios::binary);
    std::vector<float> frames;
    std::array<float, 2> frame{};
    while (in.read(reinterpret_cast<char*>(frame.data()), sizeof frame)) frames.push_back(frame[0]);
    return frames;
  }

  static QProcess* server_;
  testkit::TempDir sandbox;
  QProcess editor;
};

QProcess* MidiProcessTest::server_ = nullptr;

// The frequency of the loudest stretch: zero crossings over 4096 frames
// from the first sound on.
double pitchOfFirstSound(const std::vector<float>& s) {
  size_t first = 0;
  while (first < s.size() && std::abs(s[first]) < 1e-4f) ++first;
  const size_t from = first + 441, count = 4096;
  if (from + count > s.size()) return 0;
  size_t crossings = 0, a = 0, b = 0;
  for (size_t i = from + 1; i < from + count; ++i) {
    if ((s[i - 1] < 0) == (s[i] < 0)) continue;
    if (crossings++ == 0) a = i;
    b = i;
  }
  return crossings < 2 ? 0 : static_cast<double>(crossings - 1) / static_cast<double>(b - a) * 44100 / 2;
}

TEST_F(MidiProcessTest, NotesFromAJackClientSoundAtTheirPitchAndArePlacedInStepEntryAndInATake) {
  MidiPlayer player;
  ASSERT_TRUE(player.ready()) << server_->readAll().toStdString();
  Project song;
  song.tempo = 300;  // a tick is 50 ms, a bar 0.8 s
  song.bars = 1;
  const auto path = sandbox.path() / "song.varkoon";
  ASSERT_EQ(atomicWrite(path, project_store::encode(song)), std::nullopt);
  startDriven(QString::fromStdString(serverName), {qpath(path)});
  ASSERT_TRUE(player.connectTo("Varkoon:Varkoon")) << editor.readAllStandardError().toStdString();

  // Monitored at once on the selected pulse channel.
  player.play(0x90, 69, 127);
  QTest::qWait(400);
  player.play(0x80, 69, 0);
  QTest::qWait(300);
  EXPECT_NEAR(pitchOfFirstSound(recorded()), 440, 440 * 0.02);
  EXPECT_EQ(send("note-list"), "") << "nothing placed outside step entry and takes";

  ASSERT_EQ(send("trigger Step Entry"), "ok");
  for (const uint8_t key : {60, 64}) {
    player.play(0x90, key, 100);
    QTest::qWait(150);
    player.play(0x90, key, 0);  // a note-on of velocity 0 is a note-off
    QTest::qWait(150);
  }
  EXPECT_EQ(send("note-list"), "60:0:1,64:1:1");
  ASSERT_EQ(send("trigger Step Entry"), "ok");

  // A take: the count-in is one bar, then a note of about four ticks.
  ASSERT_EQ(send("trigger Record"), "ok");
  QTest::qWait(800 + 200);
  player.play(0x90, 67, 100);
  QTest::qWait(200);
  player.play(0x80, 67, 0);
  QTest::qWait(300);
  ASSERT_EQ(send("key Space"), "ok");  // Stop ends the take
  const std::string take = send("note-list");
  ASSERT_EQ(take.rfind("60:0:1,64:1:1,67:", 0), 0u) << take;
  const auto fields = QString::fromStdString(take).split(',').last().split(':');
  EXPECT_NEAR(fields[1].toInt(), 4, 3) << take;
  EXPECT_NEAR(fields[2].toInt(), 4, 2) << take;
  ASSERT_EQ(send("key Ctrl+Z"), "ok");
  EXPECT_EQ(send("note-list"), "60:0:1,64:1:1") << "the take was one undo step";
  stop();
}

TEST_F(MidiProcessTest, WithoutAMidiSystemTheEditorStartsEditsAndSaysSoInTheMenu) {
  startDriven("varkoon-test-no-such-server");
  EXPECT_EQ(send("enabled No MIDI system found"), "false");
  ASSERT_EQ(send("click-cell 60 0"), "ok");
  EXPECT_EQ(send("note-list"), "60:0:1");
  stop();
  const QString errors = editor.readAllStandardError();
  EXPECT_FALSE(errors.contains("MIDI", Qt::CaseInsensitive)) << errors.toStdString();
  EXPECT_FALSE(errors.contains("JACK", Qt::CaseInsensitive)) << errors.toStdString();
}

}  // namespace
}  // namespace varkoon
