/*
 * Builds small MIDI files in memory and checks what midi_file::parse makes of them, then does the
 * same for midi_file::read with files on disk. The event builders that take a delta time take it
 * first, so an event's tick is the sum of the deltas in its own track up to and including its own.
 * A result tests true when reading succeeded. Otherwise its error() is searched for a fragment of
 * the message, so a change of wording in the parser shows up here.
 */
#include "import/MidiFile.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "MidiBytes.hpp"
#include "files/FileRead.hpp"
#include "model/Project.hpp"

namespace varkoon {
namespace {

using namespace midi_bytes;
using midi_file::MidiNote;

// One quarter note at 96 ticks per quarter. The first 14 bytes are the whole header chunk (4 of
// tag, 4 of length, 6 of data), which is where the tests below cut the string.
const std::string oneNote = file(1, 96, {{on(0, 0, 60), off(96, 0, 60)}});

TEST(MidiFile, RefusesWhatItCannotUseWithAClearMessage) {
  const std::string header = oneNote.substr(0, 14);
  const std::string trackHeader = oneNote.substr(14, 8);
  // The message is a fragment, not the full text. A chunk length moderately past the end counts as
  // truncated (1000 claimed, 2 there), while one such as 0x7FFFFFFF counts as absurd. A length
  // inside a track is judged against that track, so there even 127 is absurd.
  const struct {
    const char* what;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"empty", "", "not a MIDI file"},
      {"a document", "{\"version\": 1}", "not a MIDI file"},
      {"header cut short", header.substr(0, 10), "truncated: the header claims 6 bytes, only 2 follow"},
      {"header too short", "MThd" + bigEndian(2, 4) + bytes({0, 1}), "a header of 2 bytes"},
      {"header length past the file", "MThd" + bigEndian(0x7FFFFFFF, 4) + header.substr(8), "absurd length"},
      {"track cut short", header + "MTrk" + bigEndian(1000, 4) + bytes({0, 0x90}), "truncated: a chunk claims 1000 bytes, only 2 follow"},
      {"absurd track length", header + "MTrk" + bigEndian(0xFFFFFFF0, 4) + bytes({0, 0x90}), "absurd length: a chunk claims 4294967280"},
      {"track missing", header, "truncated: the header promises 1 tracks, the file has 0"},
      {"event cut short", header + chunk("MTrk", bytes({0, 0x90, 60})), "truncated"},
      {"delta cut short", header + chunk("MTrk", bytes({0x81})), "truncated"},
      {"meta length past its track", header + chunk("MTrk", bytes({0, 0xFF, 0x03, 0x7F, 'a'})), "absurd length: a meta event claims 127"},
      {"sysex length past its track", header + chunk("MTrk", bytes({0, 0xF0, 0x8F, 0xFF, 0xFF, 0x7F})), "absurd length"},
      {"data before any status", header + chunk("MTrk", bytes({0, 60, 100})), "data without a status byte"},
      {"SMPTE time", file(1, 0xE728, {{on(0, 0, 60), off(10, 0, 60)}}), "SMPTE"},
      {"type 2", file(2, 96, {{on(0, 0, 60), off(10, 0, 60)}}), "type 2"},
      {"no notes", file(1, 96, {{name("Empty"), tempo(0, 120)}}), "no notes"},
      {"notes only past the longest song", file(1, 4, {{on(16384, 0, 60), off(4, 0, 60)}}),
       "the file's notes all start after bar 1024, past the longest song"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto result = midi_file::parse(c.bytes);
    // This must be an ASSERT, since a result that parsed has no error for the next line to search.
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().find(c.message), std::string::npos) << result.error();
  }
}

TEST(MidiFile, ReadsRunningStatusZeroVelocityOffsAndOverlappingKeys) {
  // One status byte for six events; velocity 0 ends a note; two held notes
  // of one key end first-in, first-out; an unended note ends with its track
  // and plays the program chosen before it.
  const auto result = midi_file::parse(file(0, 480, {{
      raw(0, {0x91, 60, 90}), raw(240, {62, 80}), raw(240, {60, 70}), raw(240, {60, 0}), raw(0, {62, 0}),
      raw(240, {60, 0}), raw(0, {0xC1, 5}), raw(0, {6}), raw(0, {0x91, 64, 50}), raw(480, {0xE1, 0, 64}),
  }}));
  ASSERT_TRUE(result) << result.error();
  // Key 60 is struck at 0 and again at 480. The zero velocity at 720 ends the older note and the
  // one at 960 the newer, which gives 0 to 720 and 480 to 960. Key 64 is never released, so it
  // runs to the bend at 1440, the last event given. Its program is 6, because the lone data byte
  // repeats the program change under running status.
  const std::vector<MidiNote> expected{
      {0, 720, 60, 90, 1}, {240, 720, 62, 80, 1}, {480, 960, 60, 70, 1}, {960, 1440, 64, 50, 1, 0, 6}};
  EXPECT_EQ(result.value().tracks.at(0).notes, expected);
  EXPECT_EQ(result.value().ticksPerQuarter, 480);
}

TEST(MidiFile, KeepsTheNotesThatStartFirstAsManyAsASongHolds) {
  constexpr auto limit = static_cast<uint32_t>(Project::noteLimit);
  // One key struck once a tick and released in turn, so that each note-off
  // ends the oldest held note; the other tracks' notes start before them all
  // and after them.
  std::vector<Event> repeated;
  // The strikes fall on ticks 1 to limit + 3 and the releases on limit + 4 to 2 * limit + 6, so
  // every note is still held when the first release comes.
  for (uint32_t i = 0; i < limit + 3; ++i) repeated.push_back(on(1, 0, 60));
  for (uint32_t i = 0; i < limit + 3; ++i) repeated.push_back(off(1, 0, 60));
  std::vector<Event> early;
  for (int key = 50; key < 55; ++key) early.push_back(on(0, 1, key));
  for (int key = 50; key < 55; ++key) early.push_back(off(1, 1, key));
  const std::vector<Event> late{on(100'000, 2, 70), off(1, 2, 70)};
  const auto result = midi_file::parse(file(1, 480, {repeated, early, late}));
  ASSERT_TRUE(result) << result.error();
  const auto& tracks = result.value().tracks;
  EXPECT_EQ(result.value().noteCount(), static_cast<int64_t>(limit));
  // Left out are the 3 notes struck beyond the limit, the 5 pushed out by the early notes at tick
  // 0, and the single late one.
  EXPECT_EQ(result.value().notesLeftOut, 3 + 5 + 1);
  EXPECT_EQ(tracks[1].notes.size(), 5u);
  ASSERT_EQ(tracks[0].notes.size(), limit - 5);
  // The last note kept is strike number limit - 5, at that same tick. First-in, first-out pairs it
  // with release number limit - 5, at limit + 3 + limit - 5 = 2 * limit - 2.
  EXPECT_EQ(tracks[0].notes.back(), (MidiNote{limit - 5, 2 * limit - 2, 60, 100, 0}));
  EXPECT_TRUE(tracks[2].notes.empty());

  // A note on the longest song's last sixteenth is kept, one a sixteenth later is not.
  const auto edge = midi_file::parse(file(1, 480, {{on(16383 * 120, 2, 70), off(120, 2, 70), on(0, 2, 71), off(1, 2, 71)}}));
  ASSERT_TRUE(edge) << edge.error();
  // At 480 ticks per quarter a sixteenth is 120 ticks, and 1024 bars hold 16384 of them. The kept
  // note starts on sixteenth 16383 and may end exactly at the limit, while the second starts at
  // 16384 * 120 and is dropped.
  EXPECT_EQ(edge.value().tracks[0].notes, (std::vector<MidiNote>{{16383 * 120, 16384 * 120, 70, 100, 2}}));
  EXPECT_EQ(edge.value().notesLeftOut, 1);
}

TEST(MidiFile, CollectsNamesTemposAndTheLoopStart) {
  const struct {
    const char* what;
    std::vector<Event> marker;
    // In ticks from the start of the marker's own track, so a marker in the second track needs no
    // offset from the first.
    int64_t loopStart;
  } cases[] = {
      {"marker", {meta(384, 0x06, "loopStart")}, 384},
      {"text in another case", {meta(192, 0x01, "LOOPSTART")}, 192},
      {"controller 111", {raw(768, {0xB3, 111, 0})}, 768},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto result = midi_file::parse(file(1, 96, {{name("Conductor"), tempo(0, 150), tempo(96, 90)}, c.marker,
                                                      {name("Lead"), on(0, 0, 72), off(96, 0, 72)}}));
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(result.value().tracks.at(2).name, "Lead");
    ASSERT_EQ(result.value().tempos.size(), 2u);
    // 60,000,000 microseconds a minute divided by 150 beats gives 400,000.
    EXPECT_EQ(result.value().tempos[0].microsPerQuarter, 400'000);
    EXPECT_EQ(result.value().tempos[1].tick, 96);
    EXPECT_EQ(result.value().loopStart, c.loopStart);
  }
}

TEST(MidiFile, KeepsBendsAndTheModulationEachNoteStartsWith) {
  // A tick a sixteenth: the longest song ends at tick 16384.
  const auto result = midi_file::parse(file(1, 4, {{
      raw(0, {0xB0, 1, 84}), raw(0, {0xB1, 1, 20}), on(0, 0, 60), raw(1, {0xE0, 0x7F, 0x7F}), raw(0, {0, 64}),
      raw(1, {0xE1, 1, 2}), raw(0, {0xB0, 1, 0}), off(0, 0, 60), on(0, 0, 62), on(0, 1, 50), off(1, 0, 62),
      off(0, 1, 50), raw(16382, {0xE0, 0, 0}),
  }}));
  ASSERT_TRUE(result) << result.error();
  const auto& track = result.value().tracks.at(0);
  // A bend joins two 7-bit values, low part first: 0x7F and 0x7F give 16383, 0 and 64 give the
  // centre 8192, and 1 and 2 give 1 + 2 * 128 = 257. The last bend falls on tick 3 + 16382 =
  // 16385, past the end of the longest song, and is left out.
  EXPECT_EQ(track.bends, (std::vector<midi_file::PitchBend>{{1, 0, 16383}, {1, 0, 8192}, {2, 1, 257}}));
  std::vector<int> modulation;
  for (const MidiNote& n : track.notes) modulation.push_back(n.modulation);
  // Modulation is kept per channel and read when the note starts. Key 60 gets 84, key 62 gets the
  // 0 sent just before it, and key 50 on the other channel still gets 20.
  EXPECT_EQ(modulation, (std::vector<int>{84, 0, 20}));
}

TEST(MidiFile, SkipsUnknownChunks) {
  // The header promises one track, so the alien chunk between header and track must be stepped
  // over without being counted as that track.
  const std::string withAlien = oneNote.substr(0, 14) + chunk("XFIH", "anything") + oneNote.substr(14);
  const auto result = midi_file::parse(withAlien);
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result.value().noteCount(), 1);
}

TEST(MidiFile, ReadsFromDiskAndRefusesAHugeFile) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("midi-read-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "one.mid", std::ios::binary) << oneNote;
  EXPECT_TRUE(midi_file::read(dir / "one.mid"));
  {
    // The stream closes at the end of this block, so its bytes are on file before the resize
    // below.
    std::ofstream big(dir / "big.mid", std::ios::binary);
    big << oneNote;
  }
  // One byte over the limit is the smallest size that must be refused. The file still begins as
  // valid MIDI, so the refusal has to come from its size.
  std::filesystem::resize_file(dir / "big.mid", maxReadSize + 1);
  const auto huge = midi_file::read(dir / "big.mid");
  ASSERT_FALSE(huge);
  EXPECT_NE(huge.error().find("big.mid: MIDI files over 16 MB are not read"), std::string::npos) << huge.error();
  const auto missing = midi_file::read(dir / "none.mid");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("none.mid"), std::string::npos);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace varkoon
