/*
 * Checks the path from MIDI bytes to a project. A test takes bytes, either built by hand or
 * written by the exporter, and planOf parses them into an ImportPlan. The plan's firstSettings
 * gives a first guess that a test may adjust before buildSong turns plan and settings into a song
 * and a report; channelLine gives one channel's line with its own counts. projectOf then makes a
 * Project where a test compares with the original or sends it through the project store. Notes are
 * compared as sorted tuples, so their order inside a pattern plays no part.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "MidiBytes.hpp"
#include "export/MidiExporter.hpp"
#include "import/ImportedSong.hpp"
#include "import/PlayedNotes.hpp"
#include "model/PitchRange.hpp"
#include "document/ProjectStore.hpp"

namespace varkoon {
namespace {

using namespace midi_bytes;
using midi_import::ImportPlan;
using midi_import::EffectCounts;
using midi_import::ImportSettings;
// start, pitch, length, velocity
using Played = std::tuple<int64_t, int64_t, int64_t, int64_t>;

// The parser's error text is streamed only when the expectation fails. The parsed file is moved
// into the plan, which later supplies it as plan.file.
ImportPlan planOf(const std::string& bytes) {
  auto file = midi_file::parse(bytes);
  EXPECT_TRUE(file) << file.error();
  return ImportPlan::of(std::move(file).value());
}

// Reduces notes to the four plain values and sorts them, by start first. Slides, vibrato,
// arpeggios and instruments are dropped here, so a test that cares about effects has to use
// heard() instead.
std::vector<Played> played(const std::vector<Note>& notes) {
  std::vector<Played> out;
  for (const Note& n : notes) out.emplace_back(n.start, n.pitch, n.length, n.velocity);
  std::sort(out.begin(), out.end());
  return out;
}

// One channel of the song written out slot after slot.
std::vector<Played> writtenOut(const midi_import::ImportedSong& song, ChannelKind kind) {
  const auto c = static_cast<size_t>(kind);
  std::vector<Note> notes;
  for (size_t s = 0; s < song.order.size(); ++s) {
    // A slot without a pattern adds no notes but still takes up its time, because the offset comes
    // from the slot's index and not from a running sum.
    if (!song.order[s][c]) continue;
    for (Note n : song.patterns[c][static_cast<size_t>(*song.order[s][c])]) {
      // Pattern notes count from their own slot's start. With patterns of 1 bar (16 ticks), a note
      // at 0 in slot 2 becomes 32. A note cut at a slot's edge stays two entries, since pieces are
      // not joined again.
      n.start += static_cast<int64_t>(s) * song.patternBars * Project::ticksPerBar;
      notes.push_back(n);
    }
  }
  return played(notes);
}

// A track of notes given in sixteenths (one tick each at 4 per quarter).
std::vector<Event> notes(int channel, const std::vector<std::tuple<int, int, int>>& startKeyLength) {
  // A note becomes two edges, so that overlapping notes can be put into one stream ordered by
  // time, as a MIDI track needs.
  struct Edge {
    int time, key;
    bool on;
  };
  std::vector<Edge> edges;
  for (const auto& [start, key, length] : startKeyLength) {
    edges.push_back({start, key, true});
    edges.push_back({start + length, key, false});
  }
  // At equal times false sorts before true, so a key is released before it is struck again: with
  // {0, 60, 4} and {4, 60, 4} the off at 4 precedes the on at 4. Without this the off would end
  // the note just begun. The stable sort leaves other edges at the same time in the order of the
  // table.
  std::stable_sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return std::tie(a.time, a.on) < std::tie(b.time, b.on); });
  std::vector<Event> events;
  int now = 0;
  for (const Edge& e : edges) {
    // MIDI times count from the event before, so edges at 0, 2 and 4 become deltas 0, 2 and 2. The
    // sort above keeps the difference from going negative before the cast to unsigned.
    const auto delta = static_cast<uint32_t>(e.time - now);
    // Velocity 127 is the loudest in MIDI and arrives as 15, which is why the expected notes of
    // the tests using this helper end in 15.
    events.push_back(e.on ? on(delta, channel, e.key, 127) : off(delta, channel, e.key));
    now = e.time;
  }
  return events;
}

PatternPtr pattern(const std::string& name, const std::vector<Played>& notes) {
  Pattern p{name, {}};
  for (const auto& [start, pitch, length, velocity] : notes)
    p.notes.push_back(Note{.pitch = pitch, .start = start, .length = length, .velocity = velocity});
  return std::make_shared<const Pattern>(std::move(p));
}

// start, pitch, length, velocity, slide (-1 for none), vibrato, arpeggio
using Heard = std::tuple<int64_t, int64_t, int64_t, int64_t, int64_t, int64_t, int64_t, int64_t>;

// Like played(), but with the effects, so two notes are equal here only if these match too. The
// instrument is not among the values; the test of programs compares it by itself.
std::vector<Heard> heard(const std::vector<Note>& notes) {
  std::vector<Heard> out;
  for (const Note& n : notes)
    out.emplace_back(n.start, n.pitch, n.length, n.velocity, n.slide.value_or(-1), n.vibrato, n.arp[0], n.arp[1]);
  std::sort(out.begin(), out.end());
  return out;
}

// Velocity is fixed at 11, between the extremes, so expected values written out by hand must carry
// 11 as well.
Note effectNote(int64_t start, int64_t pitch, int64_t length, std::optional<int64_t> slide, int64_t vibrato, std::array<int64_t, 2> arp) {
  return Note{.pitch = pitch, .start = start, .length = length, .velocity = 11, .slide = slide, .vibrato = vibrato, .arp = arp};
}

PatternPtr patternOf(const std::string& name, std::vector<Note> notes) {
  return std::make_shared<const Pattern>(Pattern{name, std::move(notes)});
}

// Three slots of two bars looping from the second: pulse 1 plays A, B, A;
// pulse 2 only in the middle; the wave channel is silent; the drums repeat.
Project plainSong() {
  Project project;
  project.tempo = 137;
  project.bars = 2;
  // Sixteen notes, one at each velocity from 0 to 15, at ticks 0, 2, up to 30 of the pattern's 32.
  // Velocity 0 matters most: a MIDI note-on with velocity 0 means note-off, so the quietest level
  // must travel as something else to come back as a note.
  std::vector<Played> everyVelocity;
  for (int64_t v = 0; v < 16; ++v) everyVelocity.emplace_back(2 * v, 60 + v, 1, v);
  // The second pattern holds the two ends of the pitch range, which must come back without being
  // folded by an octave.
  project.channels[0].patterns = {pattern("A", everyVelocity),
                                  pattern("B", {{0, pitch_range::lowest, 16, 9}, {16, pitch_range::highest, 16, 15}})};
  project.channels[1].patterns = {pattern("A", {{5, 40, 11, 4}})};
  project.channels[3].patterns = {pattern("A", {{1, 0, 2, 15}, {9, 1, 2, 14}, {17, 2, 2, 13}, {25, 3, 2, 12}})};
  // Pulse 2 has no pattern in the outer slots, while the silent wave channel names pattern 0 in
  // each. The round trip compares the order cell by cell, so both forms have to come back as they
  // are here.
  project.order = {Slot{{0, std::nullopt, 0, 0}}, Slot{{1, 0, 0, 0}}, Slot{{0, std::nullopt, 0, 0}}};
  project.loopStart = 1;
  return project;
}

// One bar of each effect on the melodic channels, the last note of each
// reaching the song's end; two slots, the second a variation.
Project effectSong(int64_t tempo) {
  Project project;
  project.tempo = tempo;
  project.bars = 1;
  // These patterns give the counts {6, 1, 4} expected for pulse 1, as arpeggios, slides and
  // vibratos. A has five arpeggios and B one more on its last note; that note also has the only
  // slide, 72 down to 60; B's four notes all have vibrato. A note with several effects counts once
  // under each, so changing a note here means changing those numbers.
  project.channels[0].patterns = {
      patternOf("A", {effectNote(0, 60, 3, std::nullopt, 0, {4, 7}), effectNote(3, 62, 1, std::nullopt, 0, {12, 0}),
                    effectNote(4, 64, 2, std::nullopt, 0, {0, 5}), effectNote(6, 65, 2, std::nullopt, 0, {3, 3}),
                    effectNote(8, 67, 8, std::nullopt, 0, {7, 12})}),
      patternOf("B", {effectNote(0, 60, 4, std::nullopt, 1, {}), effectNote(4, 62, 4, std::nullopt, 2, {}),
                    effectNote(8, 64, 4, std::nullopt, 3, {}), effectNote(12, 72, 4, 60, 2, {3, 0})})};
  // Slides of 7, 12, 20 and 44 semitones, up and down. The second falls a whole octave within one
  // tick, and the last, from 84 to 40, is the widest.
  project.channels[1].patterns = {patternOf("A", {effectNote(0, 60, 4, 67, 0, {}), effectNote(4, 67, 1, 55, 0, {}),
                                                effectNote(6, 50, 6, 70, 0, {}), effectNote(12, 84, 4, 40, 0, {})})};
  project.channels[2].patterns = {patternOf("A", {effectNote(0, 36, 8, std::nullopt, 0, {}), effectNote(8, 38, 8, 43, 3, {7, 0})})};
  project.channels[3].patterns = {patternOf("A", {effectNote(0, 0, 2, std::nullopt, 0, {}), effectNote(14, 2, 2, std::nullopt, 0, {})})};
  project.order = {Slot{{0, 0, 0, 0}}, Slot{{1, 0, std::nullopt, 0}}};
  return project;
}

// Patterns are compared by number, and the import numbers them in the order they first play and
// merges equal ones. A song added to the cases must therefore do the same: a pattern that is never
// played, comes out of order or repeats another would not come back alike.
TEST(MidiImport, OwnExportImportsBackToTheSameSong) {
  const struct {
    const char* name;
    Project song;
    EffectCounts pulse1;
  } cases[] = {
      {"plain notes in slots, looping from the second", plainSong(), {}},
      {"effects at 120", effectSong(120), {6, 1, 4}},
      {"effects at the slowest tempo", effectSong(Project::tempoMin), {6, 1, 4}},
      {"effects at the fastest tempo", effectSong(Project::tempoMax), {6, 1, 4}},
      {"effects at an uneven rate", effectSong(137), {6, 1, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Project& project = c.song;
    const ImportPlan plan = planOf(midi_exporter::midiData(project));
    ImportSettings settings = plan.firstSettings();
    // The slot length is set from the song because the first guess is 4 bars for a file in 4/4,
    // while these songs use 1 or 2. With another length the notes would be cut into different
    // patterns.
    settings.patternBars = project.bars;
    const auto imported = midi_import::buildSong(plan, settings);
    const Project back = midi_import::projectOf(imported.song);
    EXPECT_EQ(back.tempo, project.tempo);
    EXPECT_EQ(back.bars, project.bars);
    EXPECT_EQ(back.order, project.order);
    EXPECT_EQ(back.loopStart, project.loopStart);
    EXPECT_EQ(imported.report.effects[0], c.pulse1);
    for (size_t ch = 0; ch < 4; ++ch) {
      SCOPED_TRACE(ch);
      // Has to stop the test on a mismatch, since the loop below indexes the imported patterns by
      // the original's count.
      ASSERT_EQ(back.channels[ch].patterns.size(), project.channels[ch].patterns.size());
      for (size_t p = 0; p < project.channels[ch].patterns.size(); ++p)
        EXPECT_EQ(heard(back.channels[ch].pattern(p).notes), heard(project.channels[ch].pattern(p).notes));
    }
  }
}

Instrument named(const char* name) {
  Instrument sound;
  sound.name = name;
  return sound;
}

// A lead and its echo on pulse 1 come back as two sounds; one program on a
// channel, or the drums' programs, make none.
TEST(MidiImport, ProgramsBecomeInstrumentsOfTheTargetChannelWhenTheFileUsesSeveral) {
  // Instrument 0 on a note is the channel's own sound and 1 is the first in the list. Pulse 1
  // therefore plays own sound, ECHO, own sound, and UNUSED is not played at all, so one instrument
  // is expected back. It is named after its program, as the name ECHO does not return.
  Project project;
  project.bars = 1;
  project.channels[0].instruments = {named("ECHO"), named("UNUSED")};
  project.channels[0].patterns = {patternOf("A", {effectNote(0, 60, 2, std::nullopt, 0, {}),
                                                  effectNote(2, 60, 2, std::nullopt, 0, {}),
                                                  effectNote(4, 62, 2, std::nullopt, 0, {})})};
  project.channels[0].notesToEdit(0)[1].instrument = 1;
  project.channels[1].instruments = {named("ONLY")};
  project.channels[1].patterns = {patternOf("A", {effectNote(0, 64, 4, std::nullopt, 0, {})})};
  // All of pulse 2 plays one instrument, so the file has a single program on that channel. That
  // says nothing about a difference in sound, and the note comes back with instrument 0.
  project.channels[1].notesToEdit(0)[0].instrument = 1;
  const ImportPlan plan = planOf(midi_exporter::midiData(project));
  ImportSettings settings = plan.firstSettings();
  settings.patternBars = 1;
  const Project back = midi_import::projectOf(midi_import::buildSong(plan, settings).song);
  ASSERT_EQ(back.channels[0].instruments.size(), 1u);
  EXPECT_EQ(back.channels[0].instruments[0].name, "PROGRAM 2");
  EXPECT_EQ(back.channels[0].instruments[0].duty, back.channels[0].duty) << "it starts as the channel's own sound";
  std::vector<int64_t> played;
  for (const Note& n : back.channels[0].pattern(0).notes) played.push_back(n.instrument);
  EXPECT_EQ(played, (std::vector<int64_t>{0, 1, 0}));
  EXPECT_TRUE(back.channels[1].instruments.empty());
  EXPECT_EQ(back.channels[1].pattern(0).notes.at(0).instrument, 0);

  // Status bytes ending in 9 address MIDI channel 10, the drums. The program changes from 5 to 9
  // between two drum notes, which on a melodic channel would make an instrument.
  const auto drums = planOf(file(0, 4, {{raw(0, {0xC9, 5}), raw(0, {0x99, 36, 127}), raw(1, {0x89, 36, 0}),
                                         raw(0, {0xC9, 9}), raw(0, {0x99, 38, 127}), raw(1, {0x89, 38, 0})}}));
  const Project noise = midi_import::projectOf(midi_import::buildSong(drums, drums.firstSettings()).song);
  EXPECT_TRUE(noise.channels[3].instruments.empty());
  for (const Note& n : noise.channels[3].pattern(0).notes) EXPECT_EQ(n.instrument, 0);
}

// The note runs from tick 12 to 20 and slides from 60 to 64. The cut at 16 falls after 4 of its 8
// ticks, half way, so the first piece slides 60 to 62 and the second starts at 62 and goes on to
// 64. Velocity, vibrato and arpeggio are the same on both.
TEST(MidiImport, ASlideCutByThePatternsEndGoesOnInTheNextSlot) {
  Project project;
  project.bars = 2;
  project.channels[0].patterns = {patternOf("A", {effectNote(12, 60, 8, 64, 2, {0, 7})})};
  const ImportPlan plan = planOf(midi_exporter::midiData(project));
  ImportSettings settings = plan.firstSettings();
  settings.patternBars = 1;
  const auto song = midi_import::buildSong(plan, settings).song;
  ASSERT_EQ(song.patterns[0].size(), 2u);
  EXPECT_EQ(heard(song.patterns[0][0]), (std::vector<Heard>{{12, 60, 4, 11, 62, 2, 0, 7}}));
  EXPECT_EQ(heard(song.patterns[0][1]), (std::vector<Heard>{{0, 62, 4, 11, 64, 2, 0, 7}}));
}

// At 480 ticks a quarter and tempo 120 an arpeggio steps every 16 ticks.
std::vector<std::tuple<int, int, int>> steps(int from, int to, std::vector<int> keys, int every = 16) {
  std::vector<std::tuple<int, int, int>> out;
  // The last step is cut so that the run ends exactly at `to`. Every 17 ticks up to 480 gives 29
  // steps, the last at 476 and only 4 long; every 16 gives 30 full ones.
  for (int at = from, i = 0; at < to; at += every, ++i) out.emplace_back(at, keys[static_cast<size_t>(i) % keys.size()], std::min(every, to - at));
  return out;
}

// A pitch bend carries 14 bits, the low seven first. 8192 is the middle, which means no bend.
Event bendTo(uint32_t delta, int value) { return raw(delta, {0xE0, value & 0x7F, value >> 7}); }

// Each near miss changes one trait of a real effect: where it starts, its rate, its interval or
// its shape. The expected note count shows the outcome, since steps recognised as an arpeggio
// become one note and others stay separate.
TEST(MidiImport, PlayedNotesThatOnlyResembleEffectsStayAsTheyAre) {
  std::vector<Event> handBend{on(0, 0, 60)};
  // The bend climbs by 40 each 10 ticks to 960 above the middle at i = 24, then falls back to 40
  // above it at i = 47. A slide moves one way to its target, so this must not count as one.
  for (int i = 1; i < 48; ++i) handBend.push_back(bendTo(10, 8192 + 40 * std::min(i, 48 - i)));
  handBend.push_back(off(10, 0, 60));
  const struct {
    const char* name;
    std::vector<Event> track;
    size_t notes;
    EffectCounts effects;
  } cases[] = {
      {"the arpeggio's steps", notes(0, steps(0, 480, {60, 64, 67})), 1, {1, 0, 0}},
      {"the same steps off the grid", notes(0, steps(1, 481, {60, 64, 67})), 30, {}},
      {"steps a tick slower than the rate", notes(0, steps(0, 480, {60, 64, 67}, 17)), 29, {}},
      {"a trill of thirty-seconds", notes(0, steps(0, 480, {60, 62}, 60)), 8, {}},
      {"steps of keys too far apart", notes(0, steps(0, 480, {60, 80})), 30, {}},
      {"a bend up and back by hand", handBend, 1, {}},
      {"the modulation wheel half way", {raw(0, {0xB0, 1, 64}), on(0, 0, 60), off(480, 0, 60)}, 1, {0, 0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto plan = planOf(file(1, 480, {{tempo(0, 120)}, c.track}));
    ImportSettings settings = plan.firstSettings();
    settings.priority[0] = MonoPriority::newest;
    const auto line = midi_import::channelLine(plan, ChannelKind::pulse1, settings);
    // The tempo is passed because the arpeggio's rate in ticks depends on it: the step of 16 ticks
    // holds for 120 at 480 ticks a quarter.
    EXPECT_EQ(midi_import::playedNotes(plan.file, plan.sources[*settings.source[0]], 120).size(), c.notes);
    EXPECT_EQ(line.effects, c.effects);
  }
}

TEST(MidiImport, TypeZeroSplitsByMidiChannelAndMapsTheDrums) {
  // All notes end together at tick 4. The drums 36, 38, 42 and 49 start at 0, 1, 2 and 3 and so
  // overlap, while key 40 on MIDI channel 2 sounds for the whole time and goes to the wave
  // channel.
  const auto plan = planOf(file(0, 4, {{
      raw(0, {0x90, 72, 127}), raw(0, {0x91, 40, 127}), raw(0, {0x99, 36, 127}), raw(1, {0x99, 38, 127}),
      raw(1, {0x99, 42, 127}), raw(1, {0x99, 49, 127}), raw(1, {0x80, 72, 0}), raw(0, {0x81, 40, 0}),
      raw(0, {0x89, 36, 0}), raw(0, {0x89, 38, 0}), raw(0, {0x89, 42, 0}), raw(0, {0x89, 49, 0}),
  }}));
  ASSERT_EQ(plan.sources.size(), 4u);  // the track, then MIDI channels 1, 2 and 10
  const auto settings = plan.firstSettings();
  const auto labelOf = [&](ChannelKind k) {
    const auto s = settings.source[static_cast<size_t>(k)];
    return s ? plan.sources[*s].label : std::string("none");
  };
  EXPECT_EQ(labelOf(ChannelKind::pulse1), "MIDI channel 1");
  EXPECT_EQ(labelOf(ChannelKind::pulse2), "none");
  EXPECT_EQ(labelOf(ChannelKind::wave), "MIDI channel 2");
  EXPECT_EQ(labelOf(ChannelKind::noise), "MIDI channel 10");
  const auto song = midi_import::buildSong(plan, settings).song;
  // Each drum lasts until the next starts: the channel is mono. The crash cymbal (49) plays as a hat.
  EXPECT_EQ(writtenOut(song, ChannelKind::noise), (std::vector<Played>{{0, 0, 1, 15}, {1, 1, 1, 15}, {2, 2, 1, 15}, {3, 2, 1, 15}}));
  EXPECT_EQ(writtenOut(song, ChannelKind::wave), (std::vector<Played>{{0, 40, 4, 15}}));
}

// Key 60 is held from 0 to 8, with 67 over it from 2 to 4 and 55 from 4 to 6. A held note that
// loses its place returns when the winner ends: newest lets both others interrupt it, highest only
// 67 and lowest only 55.
TEST(MidiImport, OverlappingNotesFollowTheChosenPriority) {
  const auto plan = planOf(file(1, 4, {notes(0, {{0, 60, 8}, {2, 67, 2}, {4, 55, 2}})}));
  const struct {
    MonoPriority priority;
    std::vector<Played> expected;
  } cases[] = {
      {MonoPriority::newest, {{0, 60, 2, 15}, {2, 67, 2, 15}, {4, 55, 2, 15}, {6, 60, 2, 15}}},
      {MonoPriority::highest, {{0, 60, 2, 15}, {2, 67, 2, 15}, {4, 60, 4, 15}}},
      {MonoPriority::lowest, {{0, 60, 4, 15}, {4, 55, 2, 15}, {6, 60, 2, 15}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(mono_priority::rawValue(c.priority));
    ImportSettings settings = plan.firstSettings();
    settings.priority[0] = c.priority;
    EXPECT_EQ(writtenOut(midi_import::buildSong(plan, settings).song, ChannelKind::pulse1), c.expected);
  }
}

TEST(MidiImport, ChordsKeepTheirTopOrBottomNoteAndCountWhatWasLeftOut) {
  // A chord of three, then two notes starting together while it is held.
  const auto plan = planOf(file(1, 4, {notes(0, {{0, 60, 4}, {0, 64, 4}, {0, 67, 2}, {2, 72, 1}, {2, 55, 4}})}));
  // leftOut counts notes of the file that are not heard at all. Under top, 67 and 72 sound, so
  // three of the five are left out, and 64, still held when 72 ends at 3, does not return. Under
  // highest it does return for one tick and 55 follows at 4, which leaves out only 60. The first
  // two rows are used again by index below, so they must stay top and bottom.
  const struct {
    MonoPriority priority;
    std::vector<Played> expected;
    int64_t leftOut;
  } cases[] = {
      {MonoPriority::top, {{0, 67, 2, 15}, {2, 72, 1, 15}}, 3},
      {MonoPriority::bottom, {{0, 60, 2, 15}, {2, 55, 4, 15}}, 3},
      {MonoPriority::highest, {{0, 67, 2, 15}, {2, 72, 1, 15}, {3, 64, 1, 15}, {4, 55, 2, 15}}, 1},
      {MonoPriority::newest, {{0, 64, 2, 15}, {2, 55, 4, 15}}, 3},  // of equal starts, the later in the file
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(mono_priority::rawValue(c.priority));
    ImportSettings settings = plan.firstSettings();
    settings.priority[0] = c.priority;
    const auto imported = midi_import::buildSong(plan, settings);
    EXPECT_EQ(writtenOut(imported.song, ChannelKind::pulse1), c.expected);
    EXPECT_EQ(imported.report.overlapped[0], c.leftOut);
  }

  // At first a melody keeps its top note and a bass line its lowest.
  ImportSettings settings = plan.firstSettings();
  // Gives the wave channel the same source as pulse 1. The priorities are left as guessed, so a
  // difference between the two lines comes from the channel's kind alone.
  settings.source[2] = settings.source[0];
  const auto song = midi_import::buildSong(plan, settings).song;
  EXPECT_EQ(writtenOut(song, ChannelKind::pulse1), cases[0].expected);
  EXPECT_EQ(writtenOut(song, ChannelKind::wave), cases[1].expected);
}

// The shift is applied first, then a note outside 36 to 96 moves by octaves until it fits, and
// only such notes count as folded. With no shift, 20 goes through 32 to 44 and 100 drops to 88.
// With a shift of 3, 20 becomes 56 and 60 becomes 96, both in range, while 100 becomes 136 and
// folds down to 88. Both limits belong to the range.
TEST(MidiImport, FoldsOutOfRangeNotesByOctavesAndCountsThem) {
  const auto plan = planOf(file(1, 4, {notes(0, {{0, 20, 1}, {1, 100, 1}, {2, 60, 1}})}));
  const struct {
    int shift;
    std::vector<int64_t> pitches;
    int64_t folded;
    const char* first;
  } cases[] = {
      {0, {44, 88, 60}, 2, "G#2"},
      {1, {44, 88, 72}, 2, "G#2"},
      {-2, {44, 76, 36}, 1, "G#2"},
      {3, {56, 88, 96}, 1, "G#3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shift);
    ImportSettings settings = plan.firstSettings();
    settings.octaveShift[0] = c.shift;
    const auto line = midi_import::channelLine(plan, ChannelKind::pulse1, settings);
    std::vector<int64_t> pitches;
    for (const auto& n : line.notes) pitches.push_back(n.pitch);
    EXPECT_EQ(pitches, c.pitches);
    EXPECT_EQ(line.folded, c.folded);
    EXPECT_EQ(pitch_range::name(*line.firstPitch), c.first);
    EXPECT_EQ(midi_import::buildSong(plan, settings).report.folded[0], c.folded);
  }
}

// Of shifts that fold equally few notes the smallest wins, and +1 wins over -1. For {30, 100} no
// shift folds both, while +1 gives 42 and 112 and -1 gives 18 and 88, one fold either way, so +1
// is taken. For {10, 120}, -2 brings 120 to 96 and folds only 10; no smaller shift folds fewer
// than two.
TEST(MidiImport, FirstOctaveShiftFoldsTheFewestNotes) {
  const struct {
    const char* name;
    std::vector<int> keys;
    int shift;
    int64_t folded;
  } cases[] = {
      {"in range", {40, 60, 90}, 0, 0},
      {"a bass below C2 with one note above", {24, 28, 31, 35, 40}, 1, 0},
      {"wholly above C7", {100, 104, 108}, -1, 0},
      {"far below, two octaves up", {12, 14, 23}, 2, 0},
      {"a tie with zero keeps zero", {30, 40, 90}, 0, 1},
      {"a tie of +1 and -1, both better than zero", {30, 100}, 1, 1},
      {"wider than the range", {10, 120}, -2, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::tuple<int, int, int>> track;
    for (size_t i = 0; i < c.keys.size(); ++i) track.emplace_back(static_cast<int>(i), c.keys[i], 1);
    const auto plan = planOf(file(1, 4, {notes(0, track)}));
    const auto settings = plan.firstSettings();
    EXPECT_EQ(settings.octaveShift[0], c.shift);
    EXPECT_EQ(midi_import::channelLine(plan, ChannelKind::pulse1, settings).folded, c.folded);
  }
}

TEST(MidiImport, CutsBarsIntoPatternsSplittingLongNotesAndMergingEqualOnes) {
  // Bars 1 and 2 alike, bar 3 different, a note from bar 4 into bar 5.
  const auto plan = planOf(file(1, 4, {notes(0, {{0, 60, 4}, {16, 60, 4}, {32, 62, 4}, {48, 60, 4}, {60, 64, 8}})}));
  ImportSettings settings = plan.firstSettings();
  settings.patternBars = 1;
  const auto imported = midi_import::buildSong(plan, settings);
  const auto& patterns = imported.song.patterns[0];
  ASSERT_EQ(patterns.size(), 4u);
  std::vector<std::optional<int64_t>> cells;
  for (const auto& slot : imported.song.order) cells.push_back(slot[0]);
  EXPECT_EQ(cells, (std::vector<std::optional<int64_t>>{0, 0, 1, 2, 3}));
  EXPECT_EQ(played(patterns[2]), (std::vector<Played>{{0, 60, 4, 15}, {12, 64, 4, 15}}));
  EXPECT_EQ(played(patterns[3]), (std::vector<Played>{{0, 64, 4, 15}}));
  for (const auto& slot : imported.song.order) EXPECT_FALSE(slot[1]);
  EXPECT_EQ(imported.report.slots, 5);
  settings.patternBars = 8;
  // Five bars fit into one pattern of 8, and the part left over does not add a slot.
  EXPECT_EQ(midi_import::buildSong(plan, settings).song.order.size(), 1u);
}

TEST(MidiImport, EndsTheSongBeforeItHoldsMoreNotesThanTheReaderTakes) {
  // 1024 bars of three channels, a note on every sixteenth: 49,152 notes.
  const ImportPlan plan = planOf(busyBars(1024, 3));
  // In the first row the number of slots ends the song, so full stays false: 768 bars remain with
  // 8 short notes each, 6144. In the others the number of notes ends it: 170 slots of 192 are
  // 32,640 notes and one more would be 32,832. There 344 bars remain with 16 notes of the line
  // each, 5504.
  const struct {
    int64_t patternBars;
    size_t slots;
    bool full;
    int64_t leftOut;  // per channel
  } cases[] = {
      {1, 256, false, 6144},  // the longest song of 1-bar patterns, 12,288 notes; the file's short notes after it
      {4, 170, true, 5504},   // 192 notes a slot; the line's notes after the song
      {16, 42, true, 5632},   // 768 notes a slot
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.patternBars);
    ImportSettings settings = plan.firstSettings();
    settings.patternBars = c.patternBars;
    settings.priority.fill(MonoPriority::newest);  // each line returns to its held note between the short ones
    const auto imported = midi_import::buildSong(plan, settings);
    EXPECT_EQ(imported.song.order.size(), c.slots);
    EXPECT_EQ(imported.report.slots, static_cast<int64_t>(c.slots));
    EXPECT_EQ(imported.report.full, c.full);
    EXPECT_EQ(imported.report.leftOut, (std::array<int64_t, 4>{c.leftOut, c.leftOut, c.leftOut, 0}));
    const auto perChannel = static_cast<int64_t>(c.slots) * c.patternBars * 16;
    EXPECT_EQ(imported.report.notes, (std::array<int64_t, 4>{perChannel, perChannel, perChannel, 0}));
    const Project project = midi_import::projectOf(imported.song);
    EXPECT_EQ(project.noteCount(), c.slots * static_cast<size_t>(c.patternBars) * 16 * 3);
    // Encodes and decodes the project to show that a song cut at the limit can be read back, and
    // not only that the counts agree.
    const auto read = project_store::decode(project_store::encode(project));
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read.value().noteCount(), project.noteCount());
  }
}

TEST(MidiImport, TakesTheFirstTempoWithinLimitsAndReportsLaterOnes) {
  // The tempo is held within 40 to 300, and fileTempo is set only when that changed the file's
  // value. Later events count when they differ from the one before: in the third row 120 follows
  // 20 and is then repeated, which is one change.
  const struct {
    std::vector<Event> tempos;
    int64_t tempo;
    std::optional<int64_t> fileTempo;
    int64_t later;
  } cases[] = {
      {{}, 120, std::nullopt, 0},
      {{tempo(0, 90)}, 90, std::nullopt, 0},
      {{tempo(0, 20), tempo(4, 120), tempo(4, 120)}, 40, 20, 1},
      {{tempo(0, 400), tempo(4, 100), tempo(4, 200)}, 300, 400, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tempo);
    const auto plan = planOf(file(1, 4, {c.tempos, notes(0, {{0, 60, 1}})}));
    const auto report = midi_import::buildSong(plan, plan.firstSettings()).report.tempo;
    EXPECT_EQ(report.tempo, c.tempo);
    EXPECT_EQ(report.fileTempo, c.fileTempo);
    EXPECT_EQ(report.laterChanges, c.later);
  }
}

TEST(MidiImport, PatternsHoldWholeBarsOfTheFileWhereALengthDoes) {
  const std::string none = "no pattern length holds whole bars of the file's ";
  // Patterns last 1, 2, 4, 8 or 16 bars of 16 sixteenths. A bar of 3/4 has 12, which divides none
  // of these lengths. A bar of 2/4 has 8, so 4 bars hold eight of them. A bar of 16/2 has 128, so
  // the guess rises from 4 bars to 8.
  const struct {
    const char* name;
    std::vector<Event> meters;
    std::optional<int64_t> chosen;  // else the first guess
    int64_t patternBars;
    std::string note;
  } cases[] = {
      {"none, so 4/4", {}, std::nullopt, 4, ""},
      {"4/4", {meter(0, 4, 2)}, std::nullopt, 4, ""},
      {"a signature of no beats, which is none", {meter(0, 0, 2)}, std::nullopt, 4, ""},
      {"a signature of 128ths, which is none", {meter(0, 3, 7)}, std::nullopt, 4, ""},
      {"3/4", {meter(0, 3, 2)}, std::nullopt, 4, none + "3/4 (12 sixteenths): patterns of 4 bars of 4/4, across its bar lines"},
      {"6/8 in patterns of 1 bar", {meter(0, 6, 3)}, 1, 1, none + "6/8 (12 sixteenths): patterns of 1 bar of 4/4, across its bar lines"},
      {"7/32", {meter(0, 7, 5)}, std::nullopt, 4, none + "7/32: patterns of 4 bars of 4/4, across its bar lines"},
      {"2/4", {meter(0, 2, 2)}, std::nullopt, 4, "each pattern holds 8 of the file's bars of 2/4"},
      {"8/4", {meter(0, 8, 2)}, std::nullopt, 4, "each pattern holds 2 of the file's bars of 8/4"},
      {"8/4 in patterns of 1 bar", {meter(0, 8, 2)}, 1, 1, "patterns of 1 bar cut across the file's bars of 8/4; 2, 4, 8 or 16 bars would hold whole ones"},
      {"16/2, which only 8 or 16 bars hold", {meter(0, 16, 1)}, std::nullopt, 8, "each pattern holds 1 of the file's bars of 16/2"},
      {"3/4 changing later", {meter(0, 3, 2), meter(48, 3, 2), meter(0, 4, 2), meter(16, 3, 2)}, std::nullopt, 4,
       none + "3/4 (12 sixteenths): patterns of 4 bars of 4/4, across its bar lines; 2 later time signature changes not followed"},
      {"4/4 changing later", {meter(24, 3, 2)}, std::nullopt, 4, "1 later time signature change not followed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The notes' track says the file's first signature again where its last
    // note starts, which is no change.
    auto lead = notes(0, {{0, 60, 1}, {200, 62, 1}});
    // Inserted before the final note-off with delta 0, it falls at tick 200, where the last note
    // starts, and the note-off keeps its own delta. A file whose first signature comes later than
    // tick 0 is left alone, as there is no opening signature to repeat.
    if (!c.meters.empty() && c.meters.front().delta == 0) lead.insert(lead.end() - 1, {0, c.meters.front().bytes});
    const auto plan = planOf(file(1, 4, {c.meters, lead}));
    ImportSettings settings = plan.firstSettings();
    settings.patternBars = c.chosen.value_or(settings.patternBars);
    const auto imported = midi_import::buildSong(plan, settings);
    EXPECT_EQ(imported.song.patternBars, c.patternBars);
    EXPECT_EQ(midi_import::barsNote(imported.report.bars), c.note);
  }
}

// Starts and ends are each rounded to the nearest sixteenth. Key 60 lasts from tick 11 to 13 and
// becomes 0 to 1; key 64 lasts from 49 to 1009 and becomes 2 to 42, cut at 16 and 32. Velocities
// 1, 64 and 127 become 0, 8 and 15. The marker at sixteenth 33 lies in the third bar, which is
// slot 2.
TEST(MidiImport, QuantizesToTheGridAndMapsVelocitiesAndTheLoopStart) {
  // 96 ticks a quarter: 24 a sixteenth.
  const auto plan = planOf(file(1, 96, {{meta(24 * 33, 0x06, "loopStart")},
                                        {raw(11, {0x90, 60, 1}), raw(2, {0x80, 60, 0}), raw(0, {0x90, 62, 64}),
                                         raw(36, {0x80, 62, 0}), raw(0, {0x90, 64, 127}), raw(24 * 40, {0x80, 64, 0})}}));
  ImportSettings settings = plan.firstSettings();
  settings.patternBars = 1;
  const auto song = midi_import::buildSong(plan, settings).song;
  EXPECT_EQ(writtenOut(song, ChannelKind::pulse1),
            (std::vector<Played>{{0, 60, 1, 0}, {1, 62, 1, 8}, {2, 64, 14, 15}, {16, 64, 16, 15}, {32, 64, 10, 15}}));
  EXPECT_EQ(song.loopStart, 2);
}

}  // namespace
}  // namespace varkoon
