/*
 * Tests the song model from its defaults to its written-out notes. A channel owns a list of
 * patterns, and the order holds slots whose cells pick one pattern per channel or none. Patterns
 * are shared between copies of a project until one is edited through notesToEdit, yet projects
 * compare by contents. Clamping changes the stored notes of all patterns, whereas songNotes builds
 * a separate list for playback order. Smaller tests cover enumerations, pitch names and note
 * equality.
 */
#include <gtest/gtest.h>

#include "model/NoiseVoiceKind.hpp"
#include "model/PitchRange.hpp"
#include "model/Project.hpp"

namespace varkoon {
namespace {

TEST(Project, DefaultSong) {
  const Project p;
  EXPECT_EQ(p.version, 1);
  EXPECT_EQ(p.tempo, 120);
  EXPECT_EQ(p.bars, 4);
  EXPECT_EQ(p.totalTicks(), 64);
  EXPECT_EQ(p.grid, GridDivision::sixteenth);
  EXPECT_TRUE(p.loop);
  // The loop below indexes four channels, so a wrong count must end the test here.
  ASSERT_EQ(p.channels.size(), 4u);
  const int64_t volumes[] = {11, 11, 11, 13};
  const Duty duties[] = {Duty::d50, Duty::d25, Duty::d50, Duty::d50};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(p.channels[i].kind, channel_kind::allCases[i]);
    EXPECT_EQ(p.channels[i].volume, volumes[i]);
    EXPECT_EQ(p.channels[i].duty, duties[i]);
    EXPECT_EQ(p.channels[i].wave, WavePreset::triangle);
    EXPECT_FALSE(p.channels[i].muted);
    EXPECT_TRUE(p.channels[i].pattern(0).notes.empty());
  }
  EXPECT_EQ(p.channels[2].id(), "wave");
  EXPECT_FALSE(p.hasNotes());
}

Note makeNote(int64_t pitch, int64_t start, int64_t length) {
  Note n;
  n.pitch = pitch;
  n.start = start;
  n.length = length;
  return n;
}

// The start and length are checked only when the note survives; dropped cases leave them at 0.
struct ClampCase {
  const char* name;
  size_t channel;
  Note in;
  bool survives;
  int64_t start, length;
};

TEST(Project, ClampNotesFitsEveryNote) {
  // The pattern has 64 ticks, so a note from 60 with length 100 is cut to 4, and one starting at
  // 64 has no tick left. Melodic channels take pitches 36 to 96 inclusive, the noise channel rows
  // 0 to 3.
  const ClampCase cases[] = {
      {"negative start raised", 0, makeNote(60, -3, 5), true, 0, 5},
      {"start at end dropped", 0, makeNote(60, 64, 1), false, 0, 0},
      {"cut at the end", 0, makeNote(60, 60, 100), true, 60, 4},
      {"zero length becomes one", 0, makeNote(60, 10, 0), true, 10, 1},
      {"melodic below range", 1, makeNote(35, 0, 1), false, 0, 0},
      {"melodic above range", 2, makeNote(97, 0, 1), false, 0, 0},
      {"melodic lowest", 0, makeNote(36, 0, 1), true, 0, 1},
      {"melodic highest", 0, makeNote(96, 0, 1), true, 0, 1},
      {"drum below range", 3, makeNote(-1, 0, 1), false, 0, 0},
      {"drum above range", 3, makeNote(4, 0, 1), false, 0, 0},
      {"drum kick", 3, makeNote(0, 0, 1), true, 0, 1},
      {"drum noise", 3, makeNote(3, 0, 1), true, 0, 1},
      {"melodic pitch on drums", 3, makeNote(60, 0, 1), false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Project p;
    Note note = c.in;
    note.velocity = 99;  // never limited here
    p.channels[c.channel].notesToEdit(0) = {note};
    p.clampNotes();
    ASSERT_EQ(p.channels[c.channel].pattern(0).notes.size(), c.survives ? 1u : 0u);
    if (!c.survives) continue;
    const Note& out = p.channels[c.channel].pattern(0).notes[0];
    EXPECT_EQ(out.id, note.id);
    EXPECT_EQ(out.velocity, 99);
    EXPECT_EQ(out.start, c.start);
    EXPECT_EQ(out.length, c.length);
  }
}

TEST(Project, ShrinkingBarsDropsAndCutsForGood) {
  Project p;
  // One bar has 16 ticks. The first note ends at 6 and stays, the second would end at 20 and is
  // cut from 8 to 4, and those starting at 16 and 40 are dropped.
  p.channels[0].notesToEdit(0) = {makeNote(60, 2, 4), makeNote(62, 12, 8), makeNote(64, 16, 2), makeNote(65, 40, 2)};
  const Note first = p.channels[0].pattern(0).notes[0];
  p.bars = 1;
  p.clampNotes();
  ASSERT_EQ(p.channels[0].pattern(0).notes.size(), 2u);
  EXPECT_EQ(p.channels[0].pattern(0).notes[0], first);  // untouched notes keep their place
  EXPECT_EQ(p.channels[0].pattern(0).notes[1].length, 4);
  // Lengthening the song again brings nothing back, because clamping changed the stored notes and
  // kept no record of the old ones.
  p.bars = 4;
  p.clampNotes();
  EXPECT_EQ(p.channels[0].pattern(0).notes.size(), 2u);
  EXPECT_EQ(p.channels[0].pattern(0).notes[1].length, 4);
}

// Two slots of 1 bar: pulse 1 plays A then B, pulse 2 plays A twice, the wave
// channel is silent in slot 0.
Project twoSlotSong() {
  Project p;
  p.bars = 1;
  p.channels[0].notesToEdit(0) = {makeNote(60, 2, 4), makeNote(62, 14, 8)};
  // The new pattern gets index 1, which the next line and the order below rely on.
  p.addPattern(0);
  p.channels[0].notesToEdit(1) = {makeNote(64, 0, 1), makeNote(65, -1, 2)};
  p.channels[1].notesToEdit(0) = {makeNote(67, 15, 1)};
  p.channels[2].notesToEdit(0) = {makeNote(48, 0, 16)};
  // Each cell holds a pattern index for the channel at the same position, and nullopt leaves that
  // channel silent for the slot.
  p.order = {Slot{{0, 0, std::nullopt, 0}}, Slot{{1, 0, 0, std::nullopt}}};
  return p;
}

TEST(Project, PatternsAreSharedUntilChangedAndCompareByContents) {
  Project p = twoSlotSong();
  const Project snapshot = p;
  // This compares the pointers, not the notes: copying a project copies no pattern.
  EXPECT_EQ(snapshot.channels[0].patterns[0], p.channels[0].patterns[0]) << "a copy shares its patterns";
  // The project's notesToEdit takes a slot and a channel, while the channel's own takes a pattern
  // index. Slot 1 of channel 0 plays pattern 1, and because the snapshot shares it, the edit must
  // first give p its own copy.
  p.notesToEdit(1, 0).push_back(makeNote(70, 3, 1));
  EXPECT_EQ(snapshot.channels[0].pattern(1).notes.size(), 2u) << "the snapshot keeps the old pattern";
  EXPECT_EQ(p.channels[0].pattern(1).notes.size(), 3u);
  EXPECT_NE(p, snapshot);
  p.notesToEdit(1, 0).pop_back();
  // Removing the note restores the contents but not the sharing, so the pointers still differ
  // while the projects compare equal.
  EXPECT_NE(p.channels[0].patterns[1], snapshot.channels[0].patterns[1]);
  EXPECT_EQ(p, snapshot) << "equal contents in different patterns are equal songs";
  p.channels[0].notesToEdit(1)[0].velocity = 3;
  EXPECT_NE(p, snapshot);
}

TEST(Project, AnEmptyCellGetsANewPatternWhenNotesArePlacedInIt) {
  Project p = twoSlotSong();
  // Slot 0 has no pattern on the wave channel. Asking for its notes to edit creates one, B at
  // index 1, and stores that index in the cell, so pattern 0 stays as slot 1 plays it.
  p.notesToEdit(0, 2).push_back(makeNote(50, 0, 1));
  EXPECT_EQ(p.order[0].cells[2], 1);
  ASSERT_EQ(p.channels[2].patterns.size(), 2u);
  EXPECT_EQ(p.channels[2].pattern(1).name, "B");
  EXPECT_EQ(p.channels[2].pattern(1).notes.size(), 1u);
  EXPECT_EQ(p.channels[2].pattern(0).notes.size(), 1u) << "the pattern slot 1 plays is not touched";
}

TEST(Project, DefaultPatternNamesSkipNamesInUse) {
  Project p;
  std::vector<std::string> names;
  // B to Z fill positions 0 to 24, so the two-letter names begin at 25 with AA, and 27 is AC.
  for (int i = 0; i < 28; ++i) names.push_back(p.channels[1].pattern(static_cast<size_t>(p.addPattern(1))).name);
  EXPECT_EQ(names[0], "B");
  EXPECT_EQ(names[24], "Z");
  EXPECT_EQ(names[25], "AA");
  EXPECT_EQ(names[27], "AC");
  // A renamed copy replaces the stored pattern, which leaves channel 0 with one pattern called B.
  // A is then free, but the next name is still C.
  auto renamed = std::make_shared<Pattern>(p.channels[0].pattern(0));
  renamed->name = "B";
  p.channels[0].patterns[0] = renamed;
  EXPECT_EQ(p.nextPatternName(0), "C") << "B is taken by the renamed first pattern";
}

TEST(Project, SongNotesWriteTheOrderOut) {
  const Project p = twoSlotSong();
  EXPECT_EQ(p.songTicks(), 32);
  const auto starts = [](const std::vector<Note>& notes) {
    std::vector<std::pair<int64_t, int64_t>> out;
    for (const Note& n : notes) out.emplace_back(n.start, n.length);
    return out;
  };
  using Spans = std::vector<std::pair<int64_t, int64_t>>;
  // The note at 14 has length 8 but its pattern ends at 16, so 2 ticks remain. Slot 1 adds 16 to
  // its starts, so its note at 0 lands on 16. The note at -1 is left out here, whereas clampNotes
  // would raise it to 0.
  EXPECT_EQ(starts(p.songNotes(0)), (Spans{{2, 4}, {14, 2}, {16, 1}})) << "cut at its pattern's end, negative start left out";
  // The same note at 15 sounds again one slot later, at 15 + 16 = 31.
  EXPECT_EQ(starts(p.songNotes(1)), (Spans{{15, 1}, {31, 1}})) << "one pattern in two slots";
  EXPECT_EQ(starts(p.songNotes(2)), (Spans{{16, 16}})) << "silent in the empty cell";
  EXPECT_TRUE(p.channelHasNotes(2));
  EXPECT_FALSE(p.channelHasNotes(3));
}

TEST(Project, SinglePatternSongsAndLimits) {
  Project p;
  EXPECT_TRUE(p.isSinglePattern());
  // The default 4 bars allow 1024 / 4 = 256 slots, and 16 bars allow 1024 / 16 = 64.
  EXPECT_EQ(p.slotLimit(), 256u);
  p.bars = 16;
  EXPECT_EQ(p.slotLimit(), 64u) << "1024 bars in all";
  // Each change is made alone on a fresh project, so each must be enough by itself to end the
  // single-pattern state.
  const std::pair<const char*, void (*)(Project&)> changes[] = {
      {"two slots", [](Project& s) { s.order.push_back(Slot{}); }},
      {"an empty cell", [](Project& s) { s.order[0].cells[3].reset(); }},
      {"another pattern", [](Project& s) { s.order[0].cells[1] = s.addPattern(1); }},
      {"an unused pattern", [](Project& s) { s.addPattern(1); }},
      {"a loop start", [](Project& s) { s.loopStart = 1; }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    Project changed;
    change(changed);
    EXPECT_FALSE(changed.isSinglePattern());
  }
}

TEST(Project, ClampNotesClampsEveryPattern) {
  Project p = twoSlotSong();
  // No slot plays this pattern, and row 9 has no drum, so its note must go although it is never
  // heard.
  p.addPattern(3);
  p.channels[3].notesToEdit(1) = {makeNote(9, 0, 1)};
  p.clampNotes();
  EXPECT_EQ(p.channels[0].pattern(0).notes[1].length, 2);
  EXPECT_EQ(p.channels[0].pattern(1).notes[1].start, 0);
  EXPECT_TRUE(p.channels[3].pattern(1).notes.empty()) << "an unused pattern too";
}

TEST(Enumerations, RawValuesAreExactAndCaseSensitive) {
  // fromRaw returns an empty optional for an unknown value instead of choosing a nearby case.
  EXPECT_FALSE(grid_division::fromRaw(3));
  EXPECT_FALSE(duty::fromRaw(4));
  EXPECT_FALSE(channel_kind::fromRaw("Pulse1"));
  EXPECT_EQ(channel_kind::fromRaw("noise"), ChannelKind::noise);
  EXPECT_EQ(grid_division::fromRaw(2), GridDivision::eighth);
  EXPECT_EQ(wave_preset::fromRaw("hollow"), WavePreset::hollow);
  EXPECT_EQ(noise_voice_kind::fromRaw(2), NoiseVoiceKind::hat);
  EXPECT_EQ(duty::label(Duty::d125), "12.5%");
  EXPECT_EQ(grid_division::label(GridDivision::sixteenth), "1/16");
  EXPECT_EQ(channel_kind::label(ChannelKind::pulse2), "PULSE 2");
  EXPECT_EQ(noise_voice_kind::label(NoiseVoiceKind::snare), "SNARE");
  EXPECT_EQ(grid_division::allCases[0], GridDivision::quarter);
}

TEST(PitchRange, Names) {
  // Twelve semitones make an octave and pitch 0 is C-1, so 60 gives 60 / 12 - 1 = 4 and the name
  // C4.
  const std::pair<int64_t, const char*> cases[] = {{60, "C4"}, {61, "C#4"}, {69, "A4"}, {36, "C2"},
                                                   {96, "C7"}, {0, "C-1"}, {95, "B6"}, {72, "C5"},
                                                   {-1, "B-1"}, {-13, "B-2"}};
  for (const auto& [pitch, name] : cases) EXPECT_EQ(pitch_range::name(pitch), name) << pitch;
}

TEST(Note, EqualityCoversEveryField) {
  const Note a = makeNote(60, 0, 1);
  Note b = a;
  EXPECT_EQ(a, b);
  b.velocity = 14;
  EXPECT_NE(a, b);
  // Starting again from a leaves the id as the only difference.
  b = a;
  b.id = Uuid::random();
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace varkoon
