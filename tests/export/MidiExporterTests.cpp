/*
 * Checks the MIDI exporter from three sides: what a small reader in this file finds in the bytes,
 * what Python's mido finds in them, and whether the bytes of a set of awkward songs still match
 * stored sizes and fingerprints. Most tests build a Project, pass it through parsed() and compare
 * the resulting tracks, where track 0 holds the tempo and the others follow the channels that have
 * notes. Times are in MIDI ticks, 480 to a quarter note and 120 to a step, so a pattern of 16
 * steps lasts 1920. Two further tests cover what is left on disk when an export fails or is
 * cancelled.
 */
#include "export/MidiExporter.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "audio/Songs.hpp"
#include "files/AtomicWrite.hpp"
#include "files/FileRead.hpp"
#include "support/Fingerprint.hpp"
#include "support/TempDir.hpp"

namespace varkoon {
namespace {

using testkit::note;

// One note as the reader sees it, with the raw key, velocity and zero-based channel. The end stays
// -1 until a note-off is met.
struct MidiNote {
  int64_t start, end;
  int key, velocity, channel;
  friend bool operator==(const MidiNote&, const MidiNote&) = default;
};

// Lets GoogleTest print readable notes when a comparison of note lists fails.
std::ostream& operator<<(std::ostream& os, const MidiNote& n) {
  return os << "{" << n.start << "-" << n.end << " key " << n.key << " vel " << n.velocity << " ch " << n.channel << "}";
}

// What one track chunk held, sorted by kind of event. A tempo or end of -1 means the event never
// came, and controller 111 is kept out of the controllers list so that loop marks don't disturb
// the checks on volume and bend range.
struct MidiTrack {
  std::string name;
  std::vector<MidiNote> notes;  // in order of their note-on
  int64_t tempo = -1;           // microseconds per quarter, from a tempo event
  std::vector<int> controllers;  // number, value pairs
  std::vector<std::pair<int64_t, std::string>> markers;  // time, text
  std::vector<int64_t> controller111;  // times
  std::vector<std::pair<int64_t, int>> bends;  // time, value
  std::vector<std::tuple<int64_t, int, std::string>> programs;  // time, program, the text event just before
  int64_t end = -1;             // time of the end-of-track event
};

struct MidiFile {
  int format = -1, division = -1;
  std::vector<MidiTrack> tracks;
};

// A reader of the Standard MIDI File format written independently of the
// writer: chunks, variable-length deltas, running status, meta and sysex.
class MidiReader {
 public:
  // Keeps a reference, so the bytes must outlive the reader. A temporary string is fine when
  // read() is called in the same expression, as parsed() does.
  explicit MidiReader(const std::string& bytes) : b_(bytes) {}

  // Walks the chunks by their declared lengths: 14 bytes of header, then for each track 8 bytes of
  // tag and length and the events. The lengths must add up to the exact file size, or it throws.
  MidiFile read() {
    MidiFile file;
    if (b_.compare(0, 4, "MThd") != 0 || u32(4) != 6) throw std::runtime_error("no header");
    file.format = static_cast<int>(u16(8));
    const size_t count = u16(10);
    file.division = static_cast<int>(u16(12));
    size_t at = 14;
    for (size_t t = 0; t < count; ++t) {
      if (b_.compare(at, 4, "MTrk") != 0) throw std::runtime_error("no track");
      const size_t length = u32(at + 4);
      file.tracks.push_back(track(at + 8, at + 8 + length));
      at += 8 + length;
    }
    if (at != b_.size()) throw std::runtime_error("trailing bytes");
    return file;
  }

 private:
  // at() checks the index, so a truncated file ends in an exception instead of a read past the
  // end.
  uint8_t byte(size_t at) const { return static_cast<uint8_t>(b_.at(at)); }
  size_t u16(size_t at) const { return static_cast<size_t>(byte(at)) << 8 | byte(at + 1); }
  size_t u32(size_t at) const { return u16(at) << 16 | u16(at + 2); }
  // Reads seven bits per byte, high group first, until a byte has its top bit clear, and moves the
  // caller's position past them. The bytes 0x87 0x40 give 7 * 128 + 64 = 960. Four bytes are the
  // format's limit, so a fourth that still asks for more throws.
  uint32_t vlq(size_t& at) const {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      const uint8_t c = byte(at++);
      v = v << 7 | (c & 0x7Fu);
      if (!(c & 0x80u)) return v;
    }
    throw std::runtime_error("long delta");
  }

  // Plays the events in order, adding up the deltas in `now`, and pairs each note-off with its
  // note-on by channel and key. Unpaired events at either end throw, so a test that gets a track
  // back knows that its notes were closed.
  MidiTrack track(size_t at, size_t end) const {
    MidiTrack t;
    int64_t now = 0;
    uint8_t status = 0;
    std::map<std::pair<int, int>, size_t> sounding;  // channel, key -> note index
    std::string text;
    while (at < end) {
      now += vlq(at);
      // Running status: a byte below 0x80 here is already data, so the previous status stays in
      // force and the byte is left to be read.
      if (byte(at) & 0x80u) status = byte(at++);
      if (status == 0xFF) {
        const uint8_t type = byte(at++);
        const uint32_t length = vlq(at);
        const std::string data = b_.substr(at, length);
        at += length;
        if (type == 0x03) t.name = data;
        if (type == 0x01) text = data;
        // Three bytes, high first: 0x07 0x27 0x0E is 468750 microseconds. The casts keep bytes
        // above 0x7F from turning negative where char is signed.
        if (type == 0x51) t.tempo = static_cast<uint8_t>(data[0]) << 16 | static_cast<uint8_t>(data[1]) << 8 | static_cast<uint8_t>(data[2]);
        if (type == 0x2F) t.end = now;
        if (type == 0x06) t.markers.emplace_back(now, data);
        continue;
      }
      if (status == 0xF0 || status == 0xF7) {
        // The right side is evaluated first, so the length is added to the position after the
        // length bytes.
        at += vlq(at);
        continue;
      }
      const int kind = status & 0xF0, channel = status & 0x0F;
      const int a = byte(at++);
      // Program change and channel pressure carry a single data byte; reading a second would
      // swallow the next delta.
      const int b = kind == 0xC0 || kind == 0xD0 ? 0 : byte(at++);
      // A note-on with velocity 0 is a note-off by the standard and falls through to the next
      // branch.
      if (kind == 0x90 && b > 0) {
        // A second note-on for a key still sounding takes over its entry, and the earlier note
        // then keeps an end of -1.
        sounding[{channel, a}] = t.notes.size();
        t.notes.push_back({now, -1, a, b, channel});
      } else if (kind == 0x80 || kind == 0x90) {
        const auto it = sounding.find({channel, a});
        if (it == sounding.end()) throw std::runtime_error("note-off without note-on");
        t.notes[it->second].end = now;
        sounding.erase(it);
      } else if (kind == 0xB0 && a == 111) {
        t.controller111.push_back(now);
      } else if (kind == 0xB0) {
        t.controllers.insert(t.controllers.end(), {a, b});
      } else if (kind == 0xE0) {
        // The low seven bits come first: 0 and 64 make 64 * 128 = 8192, the centre of the 14-bit
        // range.
        t.bends.emplace_back(now, a | b << 7);
      } else if (kind == 0xC0) {
        // Taking the text away as it is used means a name counts for one program change only; a
        // later one without its own text shows an empty name.
        t.programs.emplace_back(now, a, std::exchange(text, {}));
      }
    }
    if (!sounding.empty()) throw std::runtime_error("note left sounding");
    return t;
  }

  const std::string& b_;
};

MidiFile parsed(const Project& p) { return MidiReader(midi_exporter::midiData(p)).read(); }

TEST(MidiExporter, ATempoTrackAndOneNamedTrackPerChannelWithNotes) {
  Project p = testkit::emptySong(2, true, 128);
  p.channels[0].notesToEdit(0) = {note(60, 0, 4)};
  p.channels[1].muted = true;
  p.channels[1].notesToEdit(0) = {note(64, 4, 4)};
  p.channels[3].notesToEdit(0) = {note(0, 0, 1)};
  p.channels[3].volume = 15;
  const MidiFile file = parsed(p);
  EXPECT_EQ(file.format, 1);
  EXPECT_EQ(file.division, 480);
  // The third channel has no notes and gets no track, so the noise channel moves up to index 3.
  // The muted one is still written, with its state in the name.
  ASSERT_EQ(file.tracks.size(), 4u);
  EXPECT_EQ(file.tracks[0].tempo, 468750);  // 60 000 000 / 128
  EXPECT_TRUE(file.tracks[0].notes.empty());
  EXPECT_EQ(file.tracks[1].name, "Pulse 1");
  EXPECT_EQ(file.tracks[2].name, "Pulse 2 (muted)");
  EXPECT_EQ(file.tracks[3].name, "Noise");
  // Controller 7 is the channel volume: 11 * 127 / 15 is 93.1, written as 93.
  EXPECT_EQ(file.tracks[1].controllers, (std::vector<int>{7, 93}));  // volume 11 of 15
  EXPECT_EQ(file.tracks[3].controllers, (std::vector<int>{7, 127}));
  for (const MidiTrack& t : file.tracks) EXPECT_EQ(t.end, 32 * 120) << t.name;
}

// The song written out slot by slot, a marker and controller 111 where the
// loop returns; a song that loops whole, or not at all, has neither.
TEST(MidiExporter, SongsAreWrittenOutWithTheirLoopStart) {
  Project p = testkit::emptySong(1, true, 120);
  // Starts at step 2 and would last to step 22, but is cut at the pattern's end, step 16, each
  // time the pattern is played.
  p.channels[0].notesToEdit(0) = {note(60, 2, 20)};
  p.channels[3].notesToEdit(0) = {note(0, 0, 1)};
  // The default slot in the middle plays pattern 0 on both channels used here; the first leaves
  // out the drums and so does the last.
  p.order = {Slot{{0, std::nullopt, std::nullopt, std::nullopt}}, Slot{}, Slot{{0, 0, 0, std::nullopt}}};
  p.loopStart = 2;
  const MidiFile file = parsed(p);
  ASSERT_EQ(file.tracks.size(), 3u);
  EXPECT_EQ(file.tracks[1].notes, (std::vector<MidiNote>{{240, 16 * 120, 60, 127, 0}, {18 * 120, 32 * 120, 60, 127, 0},
                                                         {34 * 120, 48 * 120, 60, 127, 0}}));
  EXPECT_EQ(file.tracks[2].notes.size(), 1u) << "the drums play in slot 1 only";
  EXPECT_EQ(file.tracks[0].markers, (std::vector<std::pair<int64_t, std::string>>{{32 * 120, "loopStart"}}));
  for (size_t t = 1; t < 3; ++t) EXPECT_EQ(file.tracks[t].controller111, std::vector<int64_t>{32 * 120});
  for (const MidiTrack& t : file.tracks) EXPECT_EQ(t.end, 48 * 120) << t.name;
  // Looping from slot 0 is looping whole, and with the loop off the start slot of 2 must be
  // ignored.
  for (const auto& [loop, loopStart] : {std::pair{true, 0}, {false, 2}}) {
    p.loop = loop;
    p.loopStart = loopStart;
    const MidiFile plain = parsed(p);
    EXPECT_TRUE(plain.tracks[0].markers.empty());
    EXPECT_TRUE(plain.tracks[1].controller111.empty());
  }
}

TEST(MidiExporter, NotesKeepTheirTimesPitchesAndVelocities) {
  Project p = testkit::emptySong(1);
  // Volumes 0 to 15 become velocities 1 to 127; the expected figures fit 1 + 126 * volume / 15,
  // rounded, so 7 gives 60. Volume 0 has to stay at 1, since velocity 0 would be read as a
  // note-off.
  p.channels[0].notesToEdit(0) = {note(60, 4, 2, 15), note(62, 0, 1, 0), note(72, 14, 8, 7), note(60, 20, 1)};
  p.channels[1].notesToEdit(0) = {note(50, 0, 8), note(50, 4, 2), note(55, 6, 1, 3), note(55, 6, 2, 9)};
  // A length of zero is written as one step, 120 ticks.
  p.channels[2].notesToEdit(0) = {note(36, 0, 0)};
  // The four drums land on the General MIDI percussion channel, 9 when counted from zero, as bass
  // drum 36, snare 38, closed hi-hat 42 and hand clap 39.
  p.channels[3].notesToEdit(0) = {note(0, 0, 1), note(1, 4, 1), note(2, 8, 1), note(3, 12, 1)};
  const MidiFile file = parsed(p);
  ASSERT_EQ(file.tracks.size(), 5u);
  const std::vector<MidiNote> expected[] = {
      // Sorted by start; the note past the pattern is dropped, the one over
      // its end cut there.
      {{0, 120, 62, 1, 0}, {480, 720, 60, 127, 0}, {1680, 1920, 72, 60, 0}},
      // A note ends where the next of its key starts; of two on one tick the
      // later in the list stays.
      {{0, 480, 50, 127, 1}, {480, 720, 50, 127, 1}, {720, 960, 55, 77, 1}},
      {{0, 120, 36, 127, 2}},
      {{0, 120, 36, 127, 9}, {480, 600, 38, 127, 9}, {960, 1080, 42, 127, 9}, {1440, 1560, 39, 127, 9}},
  };
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(file.tracks[i + 1].name);
    EXPECT_EQ(file.tracks[i + 1].notes, expected[i]);
  }
}

// Python's mido (Debian's, so the system interpreter), a reader of its own,
// sees the same tracks, notes and tempo.
TEST(MidiExporter, MidoReadsTheSameFile) {
  const Project p = testkit::denseSong(2, 97);
  const testkit::TempDir dir;
  // The export returns an error if there was one, so an empty result is success.
  ASSERT_FALSE(midi_exporter::exportMidi(p, dir / "song.mid"));
  // Prints one line per track with the note count and the sums of start times and keys, which is
  // enough to compare two readings without listing the notes.
  const std::string script =
      "import mido, sys\n"
      "m = mido.MidiFile(sys.argv[1])\n"
      "print(m.type, m.ticks_per_beat, len(m.tracks))\n"
      "for t in m.tracks:\n"
      "  now = 0; ons = []\n"
      "  tempo = [x.tempo for x in t if x.type == 'set_tempo']\n"
      "  for x in t:\n"
      "    now += x.time\n"
      "    if x.type == 'note_on' and x.velocity > 0: ons.append((now, x.note))\n"
      "  print(t.name, tempo, len(ons), sum(a for a, _ in ons), sum(b for _, b in ons))\n";
  std::FILE* saved = std::fopen((dir / "read.py").c_str(), "w");
  ASSERT_TRUE(saved);
  std::fputs(script.c_str(), saved);
  // Closing flushes the script to disk before the interpreter opens it.
  std::fclose(saved);
  // Error output is joined to the normal output, so a Python traceback appears in the failure
  // message below.
  std::FILE* pipe = popen(("/usr/bin/python3 '" + (dir / "read.py").string() + "' '" + (dir / "song.mid").string() + "' 2>&1").c_str(), "r");
  ASSERT_TRUE(pipe);
  std::string out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  ASSERT_EQ(pclose(pipe), 0) << out;
  const MidiFile file = MidiReader(readWholeFile(dir / "song.mid").value()).read();
  std::string expected = "1 480 5\n";
  // Builds the same lines from this file's reader, including Python's list brackets, which stay
  // empty for a track without a tempo.
  for (const MidiTrack& t : file.tracks) {
    int64_t times = 0, keys = 0;
    for (const MidiNote& n : t.notes) {
      times += n.start;
      keys += n.key;
    }
    const std::string tempo = t.tempo > 0 ? std::to_string(t.tempo) : "";
    expected.append(t.name).append(" [").append(tempo).append("] ");
    expected.append(std::to_string(t.notes.size())).append(" ").append(std::to_string(times));
    expected.append(" ").append(std::to_string(keys)).append("\n");
  }
  EXPECT_EQ(out, expected);
  // A fixed figure beside the comparison, so that two readers agreeing on a track without notes
  // would not pass.
  EXPECT_NE(out.find("Pulse 1 [] 32 "), std::string::npos) << out;
}

TEST(MidiExporter, EffectsBecomeBendsTheModulationWheelAndTheArpeggiosNotes) {
  Project p = testkit::emptySong(1, false, 120);  // 960 MIDI ticks a second
  Note slide = note(60, 0, 4);
  // From 60 to 66 is six semitones. With a bend range of twelve that is half of 8192, so the bend
  // heads for 8192 + 4096.
  slide.slide = 66;
  Note vibrato = note(62, 4, 2);
  vibrato.vibrato = 3;
  Note arp = note(64, 8, 1);
  arp.arp = {4, 7};
  p.channels[0].notesToEdit(0) = {slide, vibrato, arp};
  Note drum = note(1, 0, 2);
  drum.slide = 3;
  p.channels[3].notesToEdit(0) = {drum};
  const MidiFile file = parsed(p);
  ASSERT_EQ(file.tracks.size(), 3u);
  const MidiTrack& t = file.tracks[1];
  // The bend range first, then the volume.
  const std::vector<int> controllers{7, 93, 101, 0, 100, 0, 6, 12, 38, 0, 101, 127, 100, 127, 1, 127, 1, 0};
  // In pairs: volume 93; registered parameter 0 selected through 101 and 100 and set to 12
  // semitones and 0 cents; the selection cleared with 127s; then the modulation wheel up for the
  // vibrato note and back to 0.
  EXPECT_EQ(t.controllers, controllers);
  // Half an octave up by the end of the four steps (480 MIDI ticks), then the centre again.
  ASSERT_FALSE(t.bends.empty());
  EXPECT_EQ(t.bends.back(), std::make_pair(int64_t{480}, 8192));
  const auto last = t.bends[t.bends.size() - 2];
  // The last entry is the return to centre, so the one before it is the end of the ramp. The ramp
  // is linear in time: at tick 240 it would stand at 8192 + 2048 = 10240.
  EXPECT_NEAR(last.second, 8192 + 4096 * static_cast<double>(last.first) / 480, 2);
  EXPECT_NEAR(t.bends[t.bends.size() / 2].second, 8192 + 4096 * t.bends[t.bends.size() / 2].first / 480.0, 2);
  // One step of 120 MIDI ticks of arpeggio is 16-tick notes on 64, 68, 71, 64…
  std::vector<MidiNote> arpNotes(t.notes.begin() + 2, t.notes.end());
  // The slide and vibrato notes come first and are skipped. 120 / 16 is 7.5, so there are eight
  // notes and the last is cut to 8 ticks, from 1072 to 1080.
  ASSERT_EQ(arpNotes.size(), 8u);
  for (size_t i = 0; i < arpNotes.size(); ++i) {
    const int keys[] = {64, 68, 71};
    EXPECT_EQ(arpNotes[i].key, keys[i % 3]);
    EXPECT_EQ(arpNotes[i].start, 960 + 16 * static_cast<int64_t>(i));
    EXPECT_EQ(arpNotes[i].end, std::min<int64_t>(960 + 16 * static_cast<int64_t>(i + 1), 1080));
  }
  // The drums have no effects, and no bend range.
  EXPECT_TRUE(file.tracks[2].bends.empty());
  EXPECT_EQ(file.tracks[2].controllers.size(), 2u);
}

// A lead and its echo on pulse 1: each change of instrument is its program,
// named just before; a song whose notes choose none has no programs.
TEST(MidiExporter, InstrumentsArePrograms) {
  Project p = testkit::emptySong(1);
  p.channels[0].instruments = {Instrument{.name = "ECHO", .envelope = {}}};
  std::vector<Note> notes{note(60, 0, 2), note(62, 4, 2), note(64, 8, 2), note(65, 12, 2)};
  // Instrument 1 is the first in the channel's list; notes without one use program 0, which
  // carries the channel's own name. The two neighbours share a single program change at tick 480,
  // and the return comes with the note at step 12, tick 1440.
  notes[1].instrument = notes[2].instrument = 1;
  p.channels[0].notesToEdit(0) = notes;
  p.channels[1].notesToEdit(0) = {note(60, 0, 2)};
  const MidiFile file = parsed(p);
  ASSERT_EQ(file.tracks.size(), 3u);
  using Program = std::tuple<int64_t, int, std::string>;
  EXPECT_EQ(file.tracks[1].programs,
            (std::vector<Program>{{0, 0, "PULSE 1"}, {480, 1, "ECHO"}, {1440, 0, "PULSE 1"}}));
  EXPECT_TRUE(file.tracks[2].programs.empty());
}

TEST(MidiExporter, ASongWithoutNotesOrAFailedWriteLeavesNoFile) {
  const testkit::TempDir dir;
  const auto empty = midi_exporter::exportMidi(testkit::emptySong(), dir / "empty.mid");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->description(), "There are no notes to export yet.");
  // A regular file where the next export needs a directory makes its write fail.
  std::FILE* f = std::fopen((dir / "plain").c_str(), "w");
  std::fclose(f);
  const auto failed = midi_exporter::exportMidi(testkit::denseSong(1), dir / "plain" / "song.mid");
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->kind, ExportError::Kind::failed);
  EXPECT_FALSE(std::filesystem::exists(dir / "empty.mid"));
  EXPECT_FALSE(std::filesystem::exists(dir / "plain" / "song.mid"));
}

// A cancel before the write keeps the older file and leaves no temporary.
TEST(MidiExporter, ACancelledExportKeepsTheOldFile) {
  const testkit::TempDir dir;
  const auto to = dir / "song.mid";
  ASSERT_FALSE(atomicWrite(to, "old contents"));
  std::vector<double> told;
  const auto cancelled = midi_exporter::exportMidi(testkit::denseSong(1), to, [&](double done) {
    told.push_back(done);
    return false;
  });
  ASSERT_TRUE(cancelled);
  EXPECT_EQ(cancelled->kind, ExportError::Kind::cancelled);
  // Progress is reported once, as complete, and the false returned there still stops the file from
  // being replaced.
  EXPECT_EQ(told, std::vector<double>{1});
  EXPECT_EQ(readWholeFile(to).value(), "old contents");
  // Only song.mid may remain; a forgotten temporary would make this 2.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// The exported bytes of a table of songs, compared with the bytes this
// exporter wrote before it was made linear: any change in order, timing or
// content shows here.
struct GoldenSong {
  // The song is a function, so each project is built when its case runs. The size beside the
  // fingerprint gives a first hint of how far the output has moved.
  const char* name;
  Project (*song)();
  size_t size;
  uint64_t fingerprint;
};

// Three patterns per channel placed in six slots, one cell left empty, the
// loop returning to slot 2; the second channel muted.
Project reusedPatterns() {
  Project p = testkit::emptySong(1, true, 111);
  for (size_t c = 0; c < p.channels.size(); ++c) {
    for (int64_t k = 0; k < 3; ++k) {
      if (k > 0) p.addPattern(c);
      auto& notes = p.channels[c].notesToEdit(static_cast<size_t>(k));
      // The stride and length grow with the pattern: starts every 2, 3 or 4 steps, lengths 1, 2 or
      // 3. In the second pattern the note at step 15 runs one step past the end.
      for (int64_t t = 0; t < 16; t += 2 + k) notes.push_back(note(c == 3 ? t % 4 : 50 + 3 * k + t, t, 1 + k, 4 + t % 12));
    }
  }
  p.order.resize(6);
  // Shifts the choice by channel, so slot 0 holds patterns 0, 1, 2, 0 and slot 3 would repeat it
  // but for the cell emptied below.
  for (size_t s = 0; s < 6; ++s)
    for (size_t c = 0; c < 4; ++c) p.order[s].cells[c] = static_cast<int64_t>((s + c) % 3);
  p.order[3].cells[1] = std::nullopt;
  p.loopStart = 2;
  p.channels[1].muted = true;
  return p;
}

Project reusedWithoutLoop() {
  Project p = reusedPatterns();
  p.loop = false;
  return p;
}

Project effects() {
  Project p = testkit::expressiveSong(2, 133);
  p.channels[0].notesToEdit(0)[3].slide = 20;  // beyond the octave the bend reaches
  p.channels[1].notesToEdit(0)[5].slide = 100;
  // A slide on the noise channel, where effects are not written.
  p.channels[3].notesToEdit(0)[0].slide = 2;
  p.channels[2].muted = true;
  return p;
}

// Same keys overlapping, starting together, past the pattern's end, outside
// it, and pitches and velocities outside their ranges.
Project overlaps() {
  Project p = testkit::emptySong(1, true, 120);
  p.channels[0].notesToEdit(0) = {note(60, 0, 8), note(60, 2, 3), note(60, 2, 1, 3), note(60, 4, 30), note(61, -1, 4),
                                  note(62, 16, 2), note(200, 1, 2, 20), note(-5, 3, 1, -2), note(60, 15, 0)};
  // Three notes of one key on one step, where the last in the list wins, under a neighbour that
  // fills the pattern.
  p.channels[1].notesToEdit(0) = {note(70, 5, 2), note(70, 5, 2, 9), note(70, 5, 1, 1), note(71, 0, 16)};
  p.channels[3].notesToEdit(0) = {note(0, 0, 4), note(7, 1, 1), note(-1, 2, 1), note(0, 2, 1), note(3, 15, 9)};
  // A second slot puts the cut-off ends right against the next playing of the same pattern.
  p.order.resize(2);
  return p;
}

// One pattern of 24-note chords on every tick, shared by four slots.
Project chords() {
  Project p = testkit::emptySong(1, true, 150);
  for (size_t c = 0; c < p.channels.size(); ++c) {
    auto& notes = p.channels[c].notesToEdit(0);
    // The keys repeat every ten notes, so each tick has ten different keys, not 24: notes 0, 10
    // and 20 share one and last 1, 2 and 3 steps. The drums crowd onto four.
    for (int64_t t = 0; t < 16; ++t)
      for (int64_t k = 0; k < 24; ++k) notes.push_back(note(c == 3 ? k % 4 : 40 + (k * 5 + t) % 50, t, 1 + k % 3));
  }
  p.order.resize(4);
  p.loopStart = 1;
  return p;
}

// Random notes with random effects in random places.
Project randomSong() {
  // The seed is fixed so that the song repeats. The order of the draws is part of it as well: one
  // pick() added, removed or moved changes what follows and with it the fingerprint.
  std::mt19937 random(20240611);
  const auto pick = [&](int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(random); };
  Project p = testkit::emptySong(2, true, 173);
  for (size_t c = 0; c < p.channels.size(); ++c) {
    for (size_t k = 0; k < 3; ++k) {
      if (k > 0) p.addPattern(c);
      auto& notes = p.channels[c].notesToEdit(k);
      for (int i = 0; i < 40; ++i) {
        // Starts reach the last of the 32 steps and lengths go up to 12, so some notes can overrun
        // the pattern, and 40 notes on 13 keys or fewer have to share keys.
        Note n = note(c == 3 ? pick(0, 3) : pick(48, 60), pick(0, 31), pick(1, 12), pick(0, 15));
        if (pick(0, 3) == 0) n.slide = n.pitch + pick(-14, 14);
        n.vibrato = pick(0, 4) == 0 ? pick(1, 3) : 0;
        if (pick(0, 3) == 0) n.arp = {pick(0, 12), pick(0, 2) == 0 ? 0 : pick(1, 12)};
        notes.push_back(n);
      }
    }
  }
  p.order.resize(7);
  for (auto& slot : p.order)
    for (auto& cell : slot.cells) cell = pick(0, 4) == 0 ? std::nullopt : std::optional<int64_t>(pick(0, 2));
  // Guarantees that the first channel plays at least once. It overwrites a cell already drawn, so
  // the sequence of draws is unaffected.
  p.order[0].cells[0] = 0;
  p.loopStart = 3;
  return p;
}

Project plain() { return testkit::denseSong(2, 97); }

TEST(MidiExporter, WritesTheSameBytesAsBefore) {
  const GoldenSong songs[] = {
      {"plain", plain, 1178, 0xeb2007b41a82211full},
      {"reused patterns", reusedPatterns, 1364, 0x9d504535c7618bd8ull},
      {"reused without loop", reusedWithoutLoop, 1334, 0xc802ec4c00ba1962ull},
      {"effects", effects, 11242, 0x1cfb8f750651af39ull},
      {"overlaps", overlaps, 346, 0xcb09971c74c61c8bull},
      {"chords", chords, 17592, 0xc91e1574ed8e83d5ull},
      {"random", randomSong, 64443, 0x9ef2f0993c10337cull},
  };
  for (const GoldenSong& golden : songs) {
    SCOPED_TRACE(golden.name);
    // Taken from memory, without a file in between, so a mismatch here comes from the content and
    // not from the writing.
    const std::string bytes = midi_exporter::midiData(golden.song());
    EXPECT_EQ(bytes.size(), golden.size);
    EXPECT_EQ(testkit::fnv1a(bytes), golden.fingerprint);
  }
}

}  // namespace
}  // namespace varkoon
