#include "audio/LivePlay.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "support/FakeAudioDevice.hpp"
#include "ToneAnalysis.hpp"
#include "audio/AudioEngine.hpp"
#include "audio/ChipCore.hpp"
#include "audio/Metronome.hpp"
#include "model/Project.hpp"

namespace varkoon {
namespace {

using general_midi::noteVelocity;
using testkit::equalTemperament;
using testkit::zeroCrossingRate;

constexpr double rate = 44100;
constexpr int block = 512;

int64_t exportedVelocity(int64_t v) { return 1 + std::lround(static_cast<double>(v) * 126.0 / 15.0); }

TEST(LiveNoteMaps, VelocityIsTheInverseOfTheExportAndCoversTheWholeRange) {
  for (int64_t v = 0; v <= 15; ++v) EXPECT_EQ(noteVelocity(exportedVelocity(v)), v) << v;
  int64_t previous = 0;
  for (int64_t m = 1; m <= 127; ++m) {
    EXPECT_GE(noteVelocity(m), previous) << m;
    previous = noteVelocity(m);
  }
  EXPECT_EQ(noteVelocity(1), 0);
  EXPECT_EQ(noteVelocity(127), 15);
}

TEST(LiveNoteMaps, DrumsFollowTheGeneralMidiKeysOnChannelTenOrTheNoiseChannel) {
  const struct {
    uint8_t midiChannel;
    uint8_t key;
    ChannelKind target;
    PlayedPitch expected;
  } cases[] = {
      {0, 60, ChannelKind::pulse1, {60, false}},
      {9, 35, ChannelKind::pulse1, {0, true}},
      {9, 36, ChannelKind::wave, {0, true}},
      {9, 38, ChannelKind::pulse2, {1, true}},
      {0, 40, ChannelKind::noise, {1, true}},
      {3, 42, ChannelKind::noise, {2, true}},
      {9, 44, ChannelKind::pulse1, {2, true}},
      {9, 46, ChannelKind::pulse1, {2, true}},
      {9, 49, ChannelKind::pulse1, {2, true}},
      {9, 41, ChannelKind::pulse1, {0, true}},
      {9, 39, ChannelKind::pulse1, {3, true}},
      {0, 72, ChannelKind::noise, {3, true}},
      // The computer keyboard has already chosen the pitch or the drum.
      {LiveNote::computerKeyboard, 2, ChannelKind::noise, {2, true}},
      {LiveNote::computerKeyboard, 64, ChannelKind::wave, {64, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << int{c.midiChannel} << " " << int{c.key});
    const PlayedPitch played = playedPitch(LiveNote::on(c.midiChannel, c.key, 100, 0), c.target);
    EXPECT_EQ(played.pitch, c.expected.pitch);
    EXPECT_EQ(played.drum, c.expected.drum);
  }
}

TEST(HeldNotes, TheNewestHeldKeySoundsAndReleasingItReturnsToTheOneStillHeld) {
  HeldNotes<int> held;
  held.press(1, 60);
  held.press(2, 64);
  held.press(3, 67);
  EXPECT_EQ(held.newest(), 67);
  EXPECT_FALSE(held.release(2));  // not the one sounding
  EXPECT_EQ(held.newest(), 67);
  EXPECT_TRUE(held.release(3));
  EXPECT_EQ(held.newest(), 60);
  held.press(1, 61);  // pressed again: the newest, and held once
  EXPECT_TRUE(held.release(1));
  EXPECT_EQ(held.newest(), std::nullopt);
  // Past capacity the oldest keys are forgotten.
  for (uint32_t key = 0; key < 40; ++key) held.press(key, static_cast<int>(key));
  for (uint32_t key = 39; key > 40 - HeldNotes<int>::capacity; --key) EXPECT_TRUE(held.release(key));
  EXPECT_EQ(held.newest(), 40 - static_cast<int>(HeldNotes<int>::capacity));
  EXPECT_TRUE(held.release(40 - HeldNotes<int>::capacity));
  EXPECT_EQ(held.newest(), std::nullopt);
}

class LivePlayTest : public ::testing::Test {
 protected:
  LivePlayTest() {
    Project song;
    live.setTargets(song.channels[0], song.channels[3]);
  }

  std::vector<float> render(int blocks, int64_t songFrame = 0, bool running = false) {
    std::vector<float> out(static_cast<size_t>(blocks * block), 0.0f);
    for (int b = 0; b < blocks; ++b)
      live.mixInto(out.data() + b * block, block, songFrame + int64_t{b} * block, running);
    return out;
  }
  double pitchOf(const std::vector<float>& s) { return zeroCrossingRate(s, 0, s.size(), rate); }
  // Whether the next blocks sound at `key`'s pitch.
  ::testing::AssertionResult sounds(uint8_t key) {
    const double heard = pitchOf(render(8)), wanted = equalTemperament(key);
    if (std::abs(heard - wanted) <= wanted * 0.02) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << heard << " Hz instead of " << wanted << " Hz";
  }
  // Whether all is silent once a released note has had time to die away.
  bool silentOnceDecayed() {
    render(40);
    return testkit::endOfSound(render(2)) == 0u;
  }
  static LiveNote sourceNote(uint8_t source, uint8_t key) {
    LiveNote note = LiveNote::on(0, key, 90, 0);
    note.source = source;
    return note;
  }
  static LiveNote computerKey(uint8_t key) {
    LiveNote note = LiveNote::on(LiveNote::computerKeyboard, key, 127, 0);
    note.source = LiveNote::computerKeyboard;
    return note;
  }

  LivePlay live{rate};
};

TEST_F(LivePlayTest, ANoteSoundsFromTheNextBlockAndTheNewestHeldOneWins) {
  EXPECT_TRUE(live.pushMidi(LiveNote::on(0, 69, 127, 0)));
  auto first = render(8);
  EXPECT_NE(first.front(), 0.0f);  // the very first frame of the block
  EXPECT_NEAR(pitchOf(first), equalTemperament(69), equalTemperament(69) * 0.02);
  EXPECT_TRUE(live.pressKey(LiveNote::on(LiveNote::computerKeyboard, 76, 127, 0)));
  EXPECT_TRUE(sounds(76));
  EXPECT_TRUE(live.pressKey(LiveNote::off(LiveNote::computerKeyboard, 76, 0)));
  EXPECT_TRUE(sounds(69));
  EXPECT_TRUE(live.pushMidi(LiveNote::off(0, 69, 0)));
  EXPECT_TRUE(silentOnceDecayed());
}

// A held note sounds as the song plays its channel: with the channel's own
// envelope and drawn wave, not the kind's defaults.
TEST_F(LivePlayTest, AHeldNoteSoundsWithTheChannelsEnvelopeAndDrawnWave) {
  const Project song;
  Channel plucked = song.channels[0];
  plucked.envelope = envelope_preset::shape(EnvelopePreset::pluck, ChannelKind::pulse1);
  live.setTargets(plucked, song.channels[3]);
  ASSERT_TRUE(live.pushMidi(LiveNote::on(0, 69, 127, 0)));
  const auto held = render(40);  // 0.46 s, the key still down
  EXPECT_NE(testkit::firstSound(held), held.size());
  EXPECT_LT(testkit::endOfSound(held), static_cast<size_t>(0.2 * rate)) << "decayed to nothing within its 0.18 s";
  ASSERT_TRUE(live.pushMidi(LiveNote::off(0, 69, 0)));

  // Half a cycle at the top level and half at the bottom, at a steady
  // envelope: every sample is plus or minus the channel's level.
  Channel square = song.channels[2];
  square.envelope = envelope_preset::shape(EnvelopePreset::organ, ChannelKind::wave);
  square.waveTable = WaveLevels{};
  std::fill(square.waveTable->begin(), square.waveTable->begin() + 16, waveLevelMax);
  live.setTargets(square, song.channels[3]);
  ASSERT_TRUE(live.pressKey(LiveNote::on(LiveNote::computerKeyboard, 57, 127, 0)));
  const auto out = render(20);
  const float level = static_cast<float>(square.volume) / 15.0f * ChipCore::masterGain;
  for (size_t f = static_cast<size_t>(0.05 * rate); f < out.size(); ++f)
    ASSERT_NEAR(std::abs(out[f]), level, 1e-6f) << f;
}

TEST_F(LivePlayTest, AllNotesOffSilencesWhateverIsHeld) {
  for (uint8_t key : {60, 64, 67}) ASSERT_TRUE(live.pushMidi(LiveNote::on(0, key, 90, 0)));
  render(2);
  ASSERT_TRUE(live.pushMidi(LiveNote::allOff(0)));
  EXPECT_TRUE(silentOnceDecayed());
}

// A source's all-notes-off (unplugged, or sent) ends its own notes: a key
// still held on the computer keyboard or on another source sounds on.
TEST_F(LivePlayTest, AllNotesOffOfOneSourceLeavesTheNotesOfTheOthers) {
  LiveNote keyboard = computerKey(64);
  ASSERT_TRUE(live.pressKey(keyboard));
  ASSERT_TRUE(live.pushMidi(sourceNote(1, 69)));
  ASSERT_TRUE(live.pushMidi(sourceNote(2, 72)));
  render(2);
  ASSERT_TRUE(live.pushMidi(LiveNote::allOff(0, 2)));
  EXPECT_TRUE(sounds(69)) << "source 1's note";
  ASSERT_TRUE(live.pushMidi(LiveNote::allOff(0, 1)));
  EXPECT_TRUE(sounds(64)) << "the keyboard's";
  keyboard.action = LiveNote::Action::off;
  ASSERT_TRUE(live.pressKey(keyboard));
  EXPECT_TRUE(silentOnceDecayed());
}

// A flood that fills the queue loses notes, and with them note-offs: the
// source's notes then end once the queue is taken, whatever was lost.
TEST_F(LivePlayTest, ANoteLostToAFullQueueEndsAllNotesOfItsSource) {
  LiveNote keyboard = computerKey(64);
  ASSERT_TRUE(live.pressKey(keyboard));
  LiveNote flood = sourceNote(3, 69);
  size_t pushed = 0;
  while (live.pushMidi(flood)) ++pushed;
  EXPECT_EQ(pushed, LivePlay::midiCapacity);
  flood.action = LiveNote::Action::off;
  EXPECT_FALSE(live.pushMidi(flood)) << "the release that is lost";
  for (int block = 0; block < 4; ++block) render(1);
  EXPECT_TRUE(sounds(64)) << "source 3 ended, the keyboard plays on";
}

TEST_F(LivePlayTest, ReportsEachNoteWithTheSongFrameOfTheBlockThatTookIt) {
  ASSERT_TRUE(live.pushMidi(LiveNote::on(9, 38, 64, 0)));
  render(1, 5000, true);
  ASSERT_TRUE(live.pushMidi(LiveNote::off(9, 38, 0)));
  render(1, 5512, true);
  const auto on = live.nextTaken();
  const auto off = live.nextTaken();
  ASSERT_TRUE(on && off);
  EXPECT_TRUE(on->on);
  EXPECT_EQ(on->played.pitch, 1);
  EXPECT_TRUE(on->played.drum);
  EXPECT_EQ(on->velocity, noteVelocity(64));
  EXPECT_EQ(on->songFrame, 5000);
  EXPECT_TRUE(on->songRunning);
  EXPECT_FALSE(off->on);
  EXPECT_EQ(off->key, on->key);
  EXPECT_EQ(off->songFrame, 5512);
  EXPECT_FALSE(live.nextTaken());
}

// A MIDI thread and a render thread at once: every note the queue accepted
// comes back once, in order.
TEST_F(LivePlayTest, NotesFromAnotherThreadArriveInOrderWithoutLoss) {
  std::atomic<bool> done{false};
  std::vector<uint8_t> accepted;
  std::thread midi([&] {
    // Faster than the render thread takes them: a full queue refuses, and
    // this producer tries again.
    for (int i = 0; i < 5000; ++i) {
      const auto key = static_cast<uint8_t>(i % 128);
      while (!live.pushMidi(i % 2 ? LiveNote::off(0, key, 0) : LiveNote::on(0, key, 100, 0)))
        std::this_thread::yield();
      accepted.push_back(key);
    }
    done.store(true);
  });
  std::vector<uint8_t> taken;
  std::vector<float> out(64);
  std::thread render([&] {
    for (;;) {
      const bool last = done.load();  // then every push is in the queue
      live.mixInto(out.data(), 64, 0, false);
      size_t drained = 0;
      for (; const auto note = live.nextTaken(); ++drained) taken.push_back(static_cast<uint8_t>(note->key & 0xFF));
      if (last && drained == 0) break;
    }
  });
  midi.join();
  render.join();
  ASSERT_EQ(taken.size(), accepted.size());
  EXPECT_EQ(taken, accepted);
}

TEST(Metronome, ClicksOnEveryBeatLouderNowhereElse) {
  const Metronome metronome(rate);
  const double framesPerBeat = 11025.5;
  std::vector<float> out(44100 * 2, 0.0f);
  // From a count-in of one bar through the song's first bar, in odd blocks.
  const int64_t from = -44102;
  for (size_t done = 0; done < out.size(); done += 333)
    metronome.mixInto(out.data() + done, static_cast<int>(std::min<size_t>(333, out.size() - done)),
                      from + static_cast<int64_t>(done), framesPerBeat, 4);
  for (int beat = -4; beat < 4; ++beat) {
    const auto at = static_cast<size_t>(std::ceil(beat * framesPerBeat) - static_cast<double>(from));
    SCOPED_TRACE(beat);
    EXPECT_EQ(out[at], 0.0f);  // a sine from its start
    EXPECT_NE(out[at + 10], 0.0f);
    const auto quietFrom = at + static_cast<size_t>(Metronome::clickSeconds * rate) + 2;
    EXPECT_EQ(out[quietFrom], 0.0f);
  }
}

TEST(AudioEngineLivePlay, TheSongStartsAfterTheCountInAndTheNoteIsTimedByTheSongsClock) {
  auto stateOwned = std::make_unique<testkit::FakeAudioDevice>();
  testkit::FakeAudioDevice& state = *stateOwned;
  AudioEngine engine(std::move(stateOwned));
  Project song;  // 120 bpm: 22050 frames a beat
  song.channels[0].notesToEdit(0).push_back(Note{.pitch = 60, .start = 0, .length = 4});
  const int countIn = 22050;
  engine.play(song, 0, countIn);
  std::vector<float> out;
  for (int b = 0; b < 8; ++b) {
    const auto left = testkit::pullBlock(state, 4096)[0];
    out.insert(out.end(), left.begin(), left.end());
  }
  // One click in the count-in, then the song from its tick 0 without clicks.
  EXPECT_NE(testkit::firstSound(out), out.size());
  EXPECT_LT(testkit::firstSound(out), 100u);
  const size_t clickEnd = static_cast<size_t>(Metronome::clickSeconds * 44100) + 2;
  EXPECT_EQ(testkit::firstSound(out, clickEnd), static_cast<size_t>(countIn));
  engine.pressKey(LiveNote::on(LiveNote::computerKeyboard, 64, 127, 0));
  (void)testkit::pullBlock(state, 4096);
  const auto taken = engine.nextTaken();
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->songFrame, 8 * 4096 - countIn);
  EXPECT_EQ(engine.songFrame(), 9 * 4096 - countIn);
}

}  // namespace
}  // namespace varkoon
