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
  ASSERT_EQ(p.channels.size(), 4u);
  const int64_t volumes[] = {11, 11, 11, 13};
  const Duty duties[] = {Duty::d50, Duty::d25, Duty::d50, Duty::d50};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(p.channels[i].kind, channel_kind::allCases[i]);
    EXPECT_EQ(p.channels[i].volume, volumes[i]);
    EXPECT_EQ(p.channels[i].duty, duties[i]);
    EXPECT_EQ(p.channels[i].wave, WavePreset::triangle);
    EXPECT_FALSE(p.channels[i].muted);
    EXPECT_TRUE(p.channels[i].notes.empty());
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

struct ClampCase {
  const char* name;
  size_t channel;
  Note in;
  bool survives;
  int64_t start, length;
};

TEST(Project, ClampNotesFitsEveryNote) {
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
    p.channels[c.channel].notes = {note};
    p.clampNotes();
    ASSERT_EQ(p.channels[c.channel].notes.size(), c.survives ? 1u : 0u);
    if (!c.survives) continue;
    const Note& out = p.channels[c.channel].notes[0];
    EXPECT_EQ(out.id, note.id);
    EXPECT_EQ(out.velocity, 99);
    EXPECT_EQ(out.start, c.start);
    EXPECT_EQ(out.length, c.length);
  }
}

TEST(Project, ShrinkingBarsDropsAndCutsForGood) {
  Project p;
  p.channels[0].notes = {makeNote(60, 2, 4), makeNote(62, 12, 8), makeNote(64, 16, 2), makeNote(65, 40, 2)};
  const Note first = p.channels[0].notes[0];
  p.bars = 1;
  p.clampNotes();
  ASSERT_EQ(p.channels[0].notes.size(), 2u);
  EXPECT_EQ(p.channels[0].notes[0], first);  // untouched notes keep their place
  EXPECT_EQ(p.channels[0].notes[1].length, 4);
  p.bars = 4;
  p.clampNotes();
  EXPECT_EQ(p.channels[0].notes.size(), 2u);
  EXPECT_EQ(p.channels[0].notes[1].length, 4);
}

TEST(Enumerations, RawValuesAreExactAndCaseSensitive) {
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
  b = a;
  b.id = Uuid::random();
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace varkoon
