// The real editor with MIDI: a JACK server of the test's own (the dummy
// driver, no sound card), a JACK MIDI client that plays into the editor's
// "Varkoon" port, and SDL's disk driver recording what the editor sounds.
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <atomic>
#include <cmath>
#include <vector>

#include "app/support/DrivenEditor.hpp"
#include "app/support/EditorEnvironment.hpp"
#include "app/support/ProcessThreads.hpp"
#include "app/support/RecordedSound.hpp"
#include "audio/SpscQueue.hpp"
#include "files/AtomicWrite.hpp"
#include "document/ProjectStore.hpp"
#include "support/TempDir.hpp"
#include "viewmodel/playback/Transport.hpp"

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
  // Waits until the editor connected this source by itself.
  bool connectedByEditor() {
    return QTest::qWaitFor([&] { return jack_port_connected(port_) > 0; }, timeout);
  }

 private:
  static int process(jack_nframes_t frames, void* self) {
    auto& player = *static_cast<MidiPlayer*>(self);
    void* const buffer = jack_port_get_buffer(player.port_, frames);
    jack_midi_clear_buffer(buffer);
    // What does not fit in this cycle's buffer goes in the next one's.
    while (player.pending_ || (player.pending_ = player.queue_.pop())) {
      if (jack_midi_event_write(buffer, 0, player.pending_->data(), 3) != 0) break;
      player.pending_.reset();
    }
    return 0;
  }

  jack_client_t* client_ = nullptr;
  jack_port_t* port_ = nullptr;
  SpscQueue<std::array<uint8_t, 3>, 8192> queue_;
  std::optional<std::array<uint8_t, 3>> pending_;  // the process thread's
};

class MidiProcessTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::setenv("JACK_DEFAULT_SERVER", serverName.c_str(), 1);
    ::setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
    startServer();
  }
  static void TearDownTestSuite() {
    server_->terminate();
    if (!server_->waitForFinished(5000)) server_->kill();
    delete server_;
  }
  static void startServer() {
    server_ = new QProcess;
    server_->setProcessChannelMode(QProcess::MergedChannels);
    // A long client timeout: on a loaded machine a sanitized editor can miss
    // a period by far more than the default half second, and the server
    // would then throw its client out mid-test.
    server_->start(VARKOON_JACKD, {"-n", QString::fromStdString(serverName), "--no-realtime", "-t", "10000", "-d",
                                   "dummy", "-r", "44100", "-p", "256"});
  }
  // As when the server crashes: no goodbye to its clients.
  static void killServer() {
    server_->kill();
    server_->waitForFinished(timeout);
    delete server_;
    server_ = nullptr;
  }

  void startDriven(const QString& jackServer, const QStringList& arguments = {}) {
    QProcessEnvironment env = testkit::editorEnvironment(sandbox.path(), "offscreen");
    env.insert("JACK_DEFAULT_SERVER", jackServer);
    testkit::recordSoundInto(env, sound());
    testkit::startDriven(editor, env, sandbox.path(), arguments);
  }
  std::string send(const QString& command) { return testkit::sendCommand(editor, command); }
  void stop() {
    editor.closeWriteChannel();
    editor.terminate();
    ASSERT_TRUE(editor.waitForFinished(timeout));
  }
  std::filesystem::path sound() const { return sandbox.path() / "out.raw"; }
  std::vector<float> recorded() const { return testkit::recordedSound(sound()); }

  // Whether the last tenth of a second the editor played has sound in it.
  bool soundingAtEnd() const {
    const auto s = recorded();
    if (s.size() < 4410) return false;
    return std::any_of(s.end() - 4410, s.end(), [](float v) { return std::abs(v) > 1e-4f; });
  }
  // Whether it went on playing, silence, for a tenth of a second since `frames`.
  bool silentSince(size_t frames) const {
    const auto s = recorded();
    if (s.size() < frames + 4410) return false;
    return std::none_of(s.end() - 4410, s.end(), [](float v) { return std::abs(v) > 1e-4f; });
  }
  // The clients of the server, by name, as jack_lsp lists them.
  static QStringList jackClients() {
    QProcess lsp;
    lsp.start(QFileInfo(VARKOON_JACKD).dir().filePath("jack_lsp"), {});
    lsp.waitForFinished(timeout);
    QStringList clients;
    for (const auto& line : QString(lsp.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
      if (!clients.contains(line.section(':', 0, 0))) clients << line.section(':', 0, 0);
    return clients;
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

// A connected source does not keep the sound device awake: the idle editor
// lets it go as it would without MIDI, and the next note brings it back, is
// heard at its pitch and is taken, here into step entry.
TEST_F(MidiProcessTest, WithASourceConnectedTheIdleEditorLetsTheDeviceGoAndANoteBringsItBack) {
  MidiPlayer player;
  ASSERT_TRUE(player.ready()) << server_->readAll().toStdString();
  startDriven(QString::fromStdString(serverName));
  ASSERT_TRUE(player.connectedByEditor());
  const qint64 pid = editor.processId();
  const auto limit = static_cast<int>((Transport::pausedBeforeClose + 8) * 1000);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !testkit::hasAudioThread(pid); }, limit)) << "the device's thread went";

  ASSERT_EQ(send("trigger Step Entry"), "ok");
  player.play(0x90, 69, 127);
  ASSERT_TRUE(QTest::qWaitFor([&] { return recorded().size() > 4410 + 4096 && soundingAtEnd(); }, timeout))
      << recorded().size() << " frames recorded; " << editor.readAllStandardError().toStdString();
  EXPECT_NEAR(pitchOfFirstSound(recorded()), 440, 440 * 0.02);
  player.play(0x80, 69, 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return send("note-list") == "69:0:1"; }, timeout)) << send("note-list");
  stop();
}

// The server goes away while a key is held: nothing would ever send its
// note-off. When a server runs again, so does the editor's port.
TEST_F(MidiProcessTest, ANoteHeldWhenTheServerGoesEndsAndMidiComesBackWithTheServer) {
  {
    MidiPlayer player;
    ASSERT_TRUE(player.ready()) << server_->readAll().toStdString();
    startDriven(QString::fromStdString(serverName));
    ASSERT_TRUE(player.connectedByEditor());
    player.play(0x90, 69, 127);
    ASSERT_TRUE(QTest::qWaitFor([&] { return soundingAtEnd(); }, timeout));
    killServer();
    const size_t from = recorded().size();
    EXPECT_TRUE(QTest::qWaitFor([&] { return silentSince(from); }, timeout)) << "the held note ended";
  }
  startServer();
  MidiPlayer again;
  ASSERT_TRUE(again.ready()) << server_->readAll().toStdString();
  ASSERT_TRUE(again.connectedByEditor()) << "the editor found the server and the source again";
  again.play(0x90, 72, 127);
  EXPECT_TRUE(QTest::qWaitFor([&] { return soundingAtEnd(); }, timeout))
      << server_->readAll().toStdString() << editor.readAllStandardError().toStdString();
  again.play(0x80, 72, 0);
  stop();
}

// A sequencer's stop: every key of every channel on, then every one off,
// as fast as the server carries them.
TEST_F(MidiProcessTest, ABurstOf4096EventsSoundsAndEndsAsSent) {
  MidiPlayer player;
  ASSERT_TRUE(player.ready()) << server_->readAll().toStdString();
  startDriven(QString::fromStdString(serverName));
  ASSERT_TRUE(player.connectedByEditor());
  const auto everyKey = [&](uint8_t status) {
    for (uint8_t channel = 0; channel < 16; ++channel)
      for (uint8_t key = 0; key < 128; ++key) player.play(static_cast<uint8_t>(status | channel), key, 100);
  };
  // The offs wait for the sound: sent in the same server period as the ons,
  // the notes would rightly be over before a sample of them is heard.
  everyKey(0x90);
  ASSERT_TRUE(QTest::qWaitFor([&] { return soundingAtEnd(); }, timeout));
  everyKey(0x80);
  const size_t from = recorded().size();
  EXPECT_TRUE(QTest::qWaitFor([&] { return silentSince(from); }, timeout)) << "every note ended";
  stop();
}

// One source unplugged ends its own notes only: a key still held on the
// computer keyboard sounds on. Each source has its port on one client.
TEST_F(MidiProcessTest, ASourceThatGoesEndsItsOwnNotesNotTheComputerKeyboards) {
  auto player = std::make_unique<MidiPlayer>();
  ASSERT_TRUE(player->ready()) << server_->readAll().toStdString();
  startDriven(QString::fromStdString(serverName));
  ASSERT_TRUE(player->connectedByEditor());
  EXPECT_EQ(jackClients().filter("Varkoon"), QStringList{"Varkoon"}) << jackClients().join(' ').toStdString();

  ASSERT_EQ(send("key-down 44"), "ok");  // Z: C3 on the computer keyboard
  player->play(0x90, 81, 127);           // A5, the newest, sounds
  ASSERT_TRUE(QTest::qWaitFor([&] { return soundingAtEnd(); }, timeout));
  player.reset();  // the source goes, its key still down
  // Once the rescan saw it go, the keyboard's note sounds again.
  const auto keyboardSounds = [&] {
    const auto s = recorded();
    return s.size() > 8192 && std::abs(pitchOfFirstSound({s.end() - 8192, s.end()}) - 130.8) < 130.8 * 0.03;
  };
  EXPECT_TRUE(QTest::qWaitFor(keyboardSounds, timeout));
  ASSERT_EQ(send("key-up 44"), "ok");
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
