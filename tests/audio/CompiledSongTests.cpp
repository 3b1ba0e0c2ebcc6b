/*
 * Checks how a Project becomes the form ChipCore renders from: wave tables, channel settings, and
 * patterns whose notes are clipped, sorted and indexed by tick. The cache test compares addresses
 * of compiled patterns to see which were reused. The last test renders songs of reused patterns
 * and sets them, sample for sample, against one long pattern holding the same notes.
 */
#include "audio/CompiledSong.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Songs.hpp"
#include "audio/ChipCore.hpp"

namespace varkoon {
namespace {

using testkit::emptySong;
using testkit::expressiveSong;
using testkit::note;

// Maps samples in -1..1 back to whole levels 0..15, so tables compare as integers: -13/15 gives
// (2/15) / 2 * 15 = 1. A sample between levels fails here but is still rounded and returned.
std::vector<int> levelsOf(const std::array<float, waveTableSize>& table) {
  std::vector<int> levels;
  for (const float v : table) {
    const float level = (v + 1.0f) / 2.0f * 15.0f;
    EXPECT_NEAR(level, std::round(level), 1e-4) << "not on one of the 16 levels";
    levels.push_back(static_cast<int>(std::lround(level)));
  }
  return levels;
}

TEST(CompiledSong, WaveTablesHoldTheSixteenLevelShapes) {
  const struct {
    WavePreset preset;
    std::vector<int> levels;
  } cases[] = {
      {WavePreset::triangle, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
                              15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
      {WavePreset::soft, {8, 9, 10, 12, 13, 14, 14, 15, 15, 15, 14, 14, 13, 12, 10, 9,
                          8, 6, 5, 3, 2, 1, 1, 0, 0, 0, 1, 1, 2, 3, 5, 6}},
      {WavePreset::hollow, {8, 10, 12, 13, 13, 13, 12, 11, 10, 11, 12, 13, 13, 13, 12, 10,
                            8, 5, 3, 2, 2, 2, 3, 4, 5, 4, 3, 2, 2, 2, 3, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(wave_preset::rawValue(c.preset));
    const auto table = waveTable(c.preset);
    EXPECT_EQ(levelsOf(table), c.levels);
    // levelsOf tolerates an error of 1e-4; this asks for the exact float the formula yields, so
    // merely being close fails.
    for (const float v : table) EXPECT_EQ(v, std::round((v + 1.0f) / 2.0f * 15.0f) / 15.0f * 2.0f - 1.0f);
  }
  const auto triangle = waveTable(WavePreset::triangle);
  EXPECT_EQ(triangle[0], -1.0f);
  EXPECT_FLOAT_EQ(triangle[1], -13.0f / 15.0f);
  EXPECT_EQ(triangle[15], 1.0f);
  EXPECT_EQ(triangle[16], 1.0f);
}

TEST(CompiledSong, CompilesSongSettings) {
  Project p = emptySong(4, false, 133);
  p.channels[0].volume = 11;
  p.channels[1].muted = true;
  p.channels[1].duty = Duty::d125;
  p.channels[2].wave = WavePreset::soft;
  p.channels[3].duty = Duty::d75;
  const CompiledSong pattern(p);
  EXPECT_EQ(pattern.tempo, 133.0);
  EXPECT_EQ(pattern.totalTicks, 64);
  EXPECT_FALSE(pattern.loop);
  ASSERT_EQ(pattern.channels.size(), 4u);
  EXPECT_FLOAT_EQ(pattern.channels[0].level, 11.0f / 15.0f);
  EXPECT_EQ(pattern.channels[0].duty, 0.5f);
  EXPECT_TRUE(pattern.channels[1].muted);
  EXPECT_EQ(pattern.channels[1].duty, 0.125f);
  EXPECT_EQ(pattern.channels[3].duty, 0.75f) << "duty is carried by every kind";
  for (const int i : {0, 1, 3}) EXPECT_TRUE(pattern.channels[static_cast<size_t>(i)].wave().empty());
  const auto soft = waveTable(WavePreset::soft);
  EXPECT_EQ(pattern.channels[2].table, soft);
  for (const auto& channel : pattern.channels) {
    ASSERT_EQ(channel.slots.size(), 1u);
    EXPECT_TRUE(channel.slots[0]->events.empty());
    // -1 marks a tick where no note starts; an empty pattern still has an entry for each of its 64
    // ticks.
    EXPECT_EQ(channel.slots[0]->startAtTick, std::vector<int64_t>(64, -1));
  }
}

TEST(CompiledSong, TheOrderIsWrittenOutAndTheLoopStartIsInRange) {
  Project p = emptySong(2);
  p.channels[0].notesToEdit(0) = {note(60, 31, 8)};
  p.order = {Slot{}, Slot{{std::nullopt, 0, 0, 0}}, Slot{}};
  // loopStart counts slots, the compiled value ticks: slot 1 starts at 1 * 32 = 32. With three
  // slots, 9 is brought back to the last one, 2 * 32 = 64, and -3 up to 0.
  const struct {
    int64_t loopStart, tick;
  } cases[] = {{0, 0}, {1, 32}, {2, 64}, {9, 64}, {-3, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.loopStart);
    p.loopStart = c.loopStart;
    const CompiledSong pattern(p);
    EXPECT_EQ(pattern.totalTicks, 96);
    EXPECT_EQ(pattern.loopStartTick, c.tick);
    EXPECT_EQ(pattern.startingAt(0, 31), (RenderEvent{31, 32, 60, 1.0f}));
    // startingAt answers in song ticks: slot 2 begins at 64, so the pattern's tick 31 becomes 95.
    EXPECT_EQ(pattern.startingAt(0, 95), (RenderEvent{95, 96, 60, 1.0f})) << "cut at its pattern's end";
    EXPECT_EQ(pattern.startingAt(0, 63), std::nullopt) << "slot 1 leaves pulse 1 silent";
    EXPECT_EQ(pattern.channels[0].slots[0], pattern.channels[0].slots[2]) << "compiled once";
  }
}

TEST(CompiledSong, DutyFractions) {
  EXPECT_EQ(dutyFraction(Duty::d125), 0.125f);
  EXPECT_EQ(dutyFraction(Duty::d25), 0.25f);
  EXPECT_EQ(dutyFraction(Duty::d50), 0.5f);
  EXPECT_EQ(dutyFraction(Duty::d75), 0.75f);
}

TEST(CompiledSong, EventsAreClippedAndVelocitiesAreFractions) {
  // A note ends at start + length, with the length raised to at least 1 and the end held to 64: 62
  // + 8 = 70 becomes 64. The start is not clipped, so -5 with length 3 ends at -2. Velocity is
  // clamped to 0..15 and divided by 15, so 20 gives 1. The huge values guard the addition: 3 plus
  // the largest int64 would overflow, while the smallest plus the largest is exactly -1.
  const struct {
    Note in;
    int64_t start, end;
    float velocity;
  } cases[] = {
      {note(60, 10, 3), 10, 13, 1.0f},
      {note(60, 62, 8), 62, 64, 1.0f},
      {note(60, 5, 0), 5, 6, 1.0f},
      {note(60, 5, -7), 5, 6, 1.0f},
      {note(60, 1, 1, 20), 1, 2, 1.0f},
      {note(60, 1, 1, -2), 1, 2, 0.0f},
      {note(60, 1, 1, 9), 1, 2, 9.0f / 15.0f},
      {note(60, 3, std::numeric_limits<int64_t>::max()), 3, 64, 1.0f},
      {note(60, -5, 3), -5, -2, 1.0f},
      {note(60, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()),
       std::numeric_limits<int64_t>::min(), -1, 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "start " << c.in.start << " length " << c.in.length);
    const RenderEvent event = eventFor(c.in, 64, ChannelKind::pulse1);
    EXPECT_EQ(event.start, c.start);
    EXPECT_EQ(event.end, c.end);
    EXPECT_EQ(event.pitch, 60);
    EXPECT_FLOAT_EQ(event.velocity, c.velocity);
    const CompiledPattern compiled({c.in}, 64, ChannelKind::pulse1);
    EXPECT_EQ(compiled.events.size(), c.start < 0 ? 0u : 1u) << "a note starting outside the pattern is left out";
  }
}

TEST(CompiledSong, SortsStablyByStartAndLaterNotesWinATick) {
  // Sorted, the kept notes are 71 at tick 4, 72 and 73 at 8 in list order, and 70 at 12. The
  // pattern's last tick is 63.
  const CompiledPattern compiled({note(70, 12, 1), note(71, 4, 1), note(72, 8, 2), note(73, 8, 1), note(74, 64, 1),
                                  note(75, 1000, 1)},
                                 64, ChannelKind::pulse1);
  ASSERT_EQ(compiled.events.size(), 4u) << "notes starting at or after the end are dropped";
  const int64_t pitches[] = {71, 72, 73, 70};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(compiled.events[i].pitch, pitches[i]);
  ASSERT_EQ(compiled.startAtTick.size(), 64u);
  EXPECT_EQ(compiled.startAtTick[4], 0);
  EXPECT_EQ(compiled.startAtTick[8], 2) << "the note later in the list sounds";
  EXPECT_EQ(compiled.startAtTick[12], 3);
  // Entries are indexes into the sorted events. Event 1, pitch 72, stays in the list but no tick
  // points to it, so four events give three named ticks.
  int64_t named = 0;
  for (const int64_t e : compiled.startAtTick) named += e >= 0;
  EXPECT_EQ(named, 3);
}

TEST(CompiledSong, OutOfRangeBarsStillGiveAPositiveLength) {
  // At 16 ticks a bar these would come to 0 and -48 ticks; the compiled length stops at 1.
  for (const int64_t bars : {int64_t{0}, int64_t{-3}}) {
    SCOPED_TRACE(bars);
    EXPECT_EQ(CompiledSong(emptySong(bars)).totalTicks, 1);
  }
}

TEST(CompiledSong, IsASnapshotOfTheProject) {
  Project p = emptySong();
  p.channels[0].notesToEdit(0).push_back(note(60, 0, 4));
  const CompiledSong pattern(p);
  p.channels[0].notesToEdit(0).clear();
  p.tempo = 200;
  EXPECT_EQ(pattern.channels[0].slots[0]->events.size(), 1u);
  EXPECT_EQ(pattern.tempo, 120.0);
}

// Two patterns on pulse 1 placed A B A, one on each other channel.
Project songOfThreeSlots() {
  // The numbers in a Slot are pattern indexes, one for each channel; addPattern gives pulse 1 its
  // index 1, the B of A B A.
  Project p = emptySong(1);
  p.channels[0].notesToEdit(0) = {note(60, 0, 4)};
  p.addPattern(0);
  p.channels[0].notesToEdit(1) = {note(62, 2, 4)};
  p.channels[1].notesToEdit(0) = {note(64, 1, 2)};
  p.order = {Slot{{0, 0, 0, 0}}, Slot{{1, 0, 0, 0}}, Slot{{0, 0, 0, 0}}};
  return p;
}

// Equal pointers mean the same compilation, not just equal contents. They are borrowed from the
// song, so use them while it is alive.
std::vector<const CompiledPattern*> slotsOf(const CompiledSong& song, size_t channel) {
  std::vector<const CompiledPattern*> slots;
  for (const auto& slot : song.channels[channel].slots) slots.push_back(slot.get());
  return slots;
}

TEST(CompiledSong, ACacheCompilesOnlyThePatternsThatChanged) {
  PatternCache cache;
  Project p = songOfThreeSlots();
  const CompiledSong first(p, cache);
  cache.forgetUnused();
  EXPECT_EQ(slotsOf(first, 0)[0], slotsOf(first, 0)[2]);
  EXPECT_NE(slotsOf(first, 0)[0], slotsOf(first, 0)[1]);

  // A compiled pattern depends on its notes and length, so tempo, volume and order leave it valid,
  // while a change of bars makes both checked channels compile again.
  const struct {
    const char* edit;
    void (*apply)(Project&);
    bool pulse1APlayedAgain;  // pattern A of pulse 1 still compiled as before
  } cases[] = {
      {"tempo", [](Project& s) { s.tempo = 200; }, true},
      {"sound", [](Project& s) { s.channels[0].volume = 3; }, true},
      {"order", [](Project& s) { s.order.push_back(s.order[1]); }, true},
      {"notes of pattern A", [](Project& s) { s.channels[0].notesToEdit(0).push_back(note(61, 8, 1)); }, false},
      {"bars", [](Project& s) { s.bars = 2; }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edit);
    Project edited = p;
    c.apply(edited);
    // The unedited song is compiled again in each round, so an edit is measured against it and not
    // against the previous edit. Both songs outlive the comparisons, so a new pattern cannot reuse
    // an old one's address.
    const CompiledSong before(p, cache);
    cache.forgetUnused();
    const CompiledSong after(edited, cache);
    cache.forgetUnused();
    EXPECT_EQ(slotsOf(after, 0)[0] == slotsOf(before, 0)[0], c.pulse1APlayedAgain);
    EXPECT_EQ(slotsOf(after, 1)[0] == slotsOf(before, 1)[0], c.edit != std::string("bars"))
        << "another channel's pattern is kept";
    EXPECT_EQ(slotsOf(after, 0)[0], slotsOf(after, 0)[2]);
  }
}

// The written-out form of a song: one pattern as long as the whole song,
// looping where the song's loop starts.
std::shared_ptr<const CompiledSong> writtenOut(const Project& project) {
  // Three slots of two bars become one pattern of six, which Slot{} plays as index 0 on each
  // channel. With a single slot left, the loop start has to be 0.
  Project flat = project;
  flat.bars = project.bars * static_cast<int64_t>(project.order.size());
  flat.order = {Slot{}};
  flat.loopStart = 0;
  for (size_t c = 0; c < flat.channels.size(); ++c) {
    flat.channels[c].patterns = {std::make_shared<const Pattern>(Pattern{.notes = project.songNotes(c)})};
  }
  auto compiled = std::make_shared<CompiledSong>(flat);
  // A loop inside the single pattern cannot be named by slot, so it is set in ticks: three one-bar
  // slots looping from slot 1 give 16 to 48.
  if (project.loop) compiled->loopOnly({project.loopStartTick(), compiled->totalTicks});
  return compiled;
}

std::vector<float> rendered(std::shared_ptr<const CompiledSong> song, size_t frames, int block) {
  ChipCore core(std::move(song), 8000);
  core.rewind();
  std::vector<float> out(frames);
  for (size_t done = 0; done < frames; done += static_cast<size_t>(block))
    core.render(out.data() + done, static_cast<int>(std::min<size_t>(static_cast<size_t>(block), frames - done)));
  return out;
}

// Reused patterns, empty cells, notes cut at the pattern's end, effects,
// loops with and without an intro: every sample as the song written out.
TEST(CompiledSong, ReusedPatternsSoundAsTheSongWrittenOut) {
  const struct {
    int64_t bars;
    std::vector<Slot> order;
    int64_t loopStart;
    bool loop;
  } cases[] = {
      {1, {Slot{}, Slot{}, Slot{}, Slot{}}, 0, true},
      {1, {Slot{{0, 1, std::nullopt, 0}}, Slot{{1, 0, 0, std::nullopt}}, Slot{{0, 1, 0, 0}}}, 1, true},
      {2, {Slot{{1, 0, 0, 0}}, Slot{{0, std::nullopt, 1, 1}}, Slot{{1, 1, 0, 0}}, Slot{}}, 2, true},
      {2, {Slot{{1, 1, 1, 1}}, Slot{}, Slot{{1, 1, 1, 1}}}, 0, false},
      {4, {Slot{}, Slot{{1, 1, 1, 1}}}, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.bars << " bars, " << c.order.size() << " slots, loop from " << c.loopStart);
    Project song = expressiveSong(c.bars, 300);
    for (size_t ch = 0; ch < song.channels.size(); ++ch) {
      song.addPattern(ch);
      auto& notes = song.channels[ch].notesToEdit(1);
      // Length 100 outruns even a four-bar pattern of 64 ticks, so the note must be cut at the
      // pattern's end. On channel 3, noise, the pitch picks a drum, hence 1 and 2.
      notes = {note(ch == 3 ? 1 : 55, 3, 100), note(ch == 3 ? 2 : 67, 9, 2)};
      notes[0].slide = 70;
    }
    song.order = c.order;
    song.loopStart = c.loopStart;
    song.loop = c.loop;
    // At 300 beats a minute and four ticks a beat, a tick lasts 0.05 s, or 400 frames at 8000 Hz.
    // Two and a half song lengths take looping songs past the jump at least twice and the other
    // well past its end.
    const size_t frames = static_cast<size_t>(static_cast<double>(song.songTicks()) * 400 * 2.5);
    const auto expected = rendered(writtenOut(song), frames, 512);
    // A block of 512 is longer than a tick, while 67 shares no factor with 400, so its borders
    // fall at shifting places inside the ticks.
    for (const int block : {512, 67}) {
      SCOPED_TRACE(block);
      EXPECT_EQ(rendered(testkit::compiled(song), frames, block), expected);
    }
  }
}

}  // namespace
}  // namespace varkoon
