#include "export/UgeExporter.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "audio/Songs.hpp"
#include "export/UgeWriter.hpp"
#include "import/UgeReader.hpp"
#include "support/Fingerprint.hpp"

namespace varkoon::uge {
namespace {

using testkit::note;

// A row as the driver reaches it: the four channels' cells, the speed in
// force, and where in the file it sits.
struct PlayedRow {
  std::array<Cell, 4> cells;
  int32_t speed;
  size_t order, row;
};

// Plays the orders as the driver does (F sets the speed, D and B move on,
// the end wraps to order 0) until a place comes round again; `loopAt` is
// where in the played rows that place first was.
struct Played {
  std::vector<PlayedRow> rows;
  size_t loopAt = 0;
};

Played play(const Song& song) {
  Played out;
  std::set<std::pair<size_t, size_t>> seen;
  std::vector<std::pair<size_t, size_t>> places;
  size_t order = 0, row = 0;
  int32_t speed = song.ticksPerRow;
  const size_t orders = song.orders[0].size();
  while (seen.insert({order, row}).second) {
    places.push_back({order, row});
    PlayedRow played{{}, 0, order, row};
    std::optional<std::pair<size_t, size_t>> next;
    for (size_t c = 0; c < 4; ++c) {
      const int32_t key = song.orders[c].at(order);
      const Cell& cell = song.patterns.at(static_cast<size_t>(key)).cells.at(row);
      played.cells[c] = cell;
      if (cell.effect == effect::setSpeed) speed = cell.parameter;
      if (cell.effect == effect::patternBreak && cell.parameter > 0)
        next = {(order + 1) % orders, cell.parameter - 1u};
      if (cell.effect == effect::jump) next = {cell.parameter == 0 ? (order + 1) % orders : cell.parameter - 1u, 0};
    }
    played.speed = speed;
    out.rows.push_back(played);
    if (!next) next = row + 1 < rowsPerPattern ? std::pair{order, row + 1} : std::pair{(order + 1) % orders, size_t{0}};
    std::tie(order, row) = *next;
  }
  out.loopAt = static_cast<size_t>(std::find(places.begin(), places.end(), std::pair{order, row}) - places.begin());
  return out;
}

Planned planned(const Project& p, double rate = gbStudioRate) {
  auto result = planSong(p, "Song", rate);
  EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error());
  return std::move(result).value();
}

// Pulse 1: C4 for four rows, then D4 straight after, then E4 after a rest.
// Wave: the top C. Noise: a kick and a hat.
Project notesSong() {
  Project p = testkit::emptySong(1);
  p.channels[0].notesToEdit(0) = {note(60, 0, 4), note(62, 4, 2), note(64, 8, 3, 5)};
  p.channels[2].notesToEdit(0) = {note(96, 2, 2), note(48, 6, 1)};
  p.channels[3].notesToEdit(0) = {note(0, 0, 1), note(2, 4, 1)};
  return p;
}

TEST(UgeExport, NotesSitOnTheirRowsAndEndWithACut) {
  const Planned plan = planned(notesSong());
  const Played played = play(plan.song);
  ASSERT_EQ(played.rows.size(), 16u);
  const auto at = [&](size_t row, size_t c) { return played.rows[row].cells[c]; };
  EXPECT_EQ(at(0, 0).note, 24);
  EXPECT_EQ(at(4, 0).note, 26);
  EXPECT_EQ(at(4, 0).effect, 0);  // no cut where the next note starts
  EXPECT_EQ(at(6, 0).effect, effect::noteCut);
  EXPECT_EQ(at(8, 0).note, 28);
  EXPECT_EQ(at(11, 0).effect, effect::noteCut);
  for (const size_t held : {1, 2, 3, 5, 9, 10}) EXPECT_EQ(at(held, 0), Cell{}) << held;
  EXPECT_NE(at(0, 0).instrument, at(8, 0).instrument);  // quieter
  EXPECT_EQ(at(2, 2).note, 60);  // 96 − 24 is past the top: an octave lower
  EXPECT_EQ(at(6, 2).note, 24);
  EXPECT_EQ(at(7, 2).effect, effect::noteCut);
  EXPECT_NE(at(0, 3).instrument, at(4, 3).instrument);
  for (const size_t held : {1, 5}) EXPECT_EQ(at(held, 3), Cell{}) << held;  // a drum rings out uncut
  EXPECT_LT(at(0, 3).note, at(4, 3).note);  // the kick's clock is lower than the hat's
  EXPECT_EQ(played.loopAt, 0u);
  EXPECT_EQ(plan.song.orders[0].size(), 1u);
  EXPECT_NE(reportText(plan.report).find("1 wave notes above"), std::string::npos);
}

TEST(UgeExport, OrdersStartAgainAtTheLoop) {
  const struct {
    int64_t bars, slots, loopStart;
    bool loop;
    size_t orders, playedRows, loopAt;
  } cases[] = {
      {4, 2, 0, true, 2, 128, 0},     // whole orders, the jump on the last row
      {4, 3, 1, true, 3, 192, 64},    // an intro of one order
      {1, 5, 1, true, 2, 80, 16},     // a short intro order closed by D01
      {1, 6, 1, true, 3, 96, 16},     // a short last order
      {4, 2, 1, false, 3, 192, 128},  // loop off: a silent order repeating
      {1, 3, 0, false, 2, 112, 48},   // a short last order before the silence
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bars << " bars, " << c.slots << " slots from " << c.loopStart);
    Project p = testkit::emptySong(c.bars, c.loop);
    p.order.assign(static_cast<size_t>(c.slots), Slot{});
    p.loopStart = c.loopStart;
    p.channels[0].notesToEdit(0) = {note(60, 0, 2)};
    const Planned plan = planned(p);
    const Played played = play(plan.song);
    EXPECT_EQ(plan.song.orders[0].size(), c.orders);
    for (const auto& order : plan.song.orders) EXPECT_EQ(order.size(), c.orders);
    EXPECT_EQ(played.rows.size(), c.playedRows);
    EXPECT_EQ(played.loopAt, c.loopAt);
    // The note starts every slot and is cut two rows in.
    for (size_t row = 0; row < static_cast<size_t>(c.slots * c.bars * 16); ++row) {
      const Cell& cell = played.rows[row].cells[0];
      const size_t inSlot = row % static_cast<size_t>(c.bars * 16);
      EXPECT_EQ(cell.note, inSlot == 0 ? 24 : emptyNote) << row;
      if (inSlot == 2) {
        EXPECT_EQ(cell.effect, effect::noteCut) << row;
      }
    }
    if (!c.loop) {
      for (size_t row = played.loopAt; row < played.rows.size(); ++row)
        for (const Cell& cell : played.rows[row].cells) EXPECT_EQ(cell.note, emptyNote);
    }
  }
}

TEST(UgeExport, EqualPatternsAreOne) {
  Project p = testkit::emptySong(4);
  p.order.assign(3, Slot{});
  p.channels[0].notesToEdit(0) = {note(60, 0, 2)};
  p.channels[1].notesToEdit(0) = {note(60, 0, 2)};
  p.channels[1].duty = p.channels[0].duty;
  p.channels[1].volume = p.channels[0].volume;
  const Song song = planned(p).song;
  // Orders 0 and 1 play the same cells on both pulses; silence is one
  // pattern, and the last order's jump on the noise channel another.
  EXPECT_EQ(song.orders[0][0], song.orders[1][0]);
  EXPECT_EQ(song.orders[0][0], song.orders[0][1]);
  EXPECT_EQ(song.orders[2][0], song.orders[3][0]);
  EXPECT_EQ(song.patterns.size(), 3u);
}

// The seconds each bar plays for, from the speeds the driver is given.
std::vector<double> barSeconds(const Song& song, double rate) {
  const Played played = play(song);
  std::vector<double> bars;
  for (size_t row = 0; row + 16 <= played.rows.size(); row += 16) {
    double ticks = 0;
    for (size_t r = row; r < row + 16; ++r) ticks += played.rows[r].speed;
    bars.push_back(ticks / rate);
  }
  return bars;
}

TEST(UgeExport, SpeedsKeepEveryBarOnTheTempo) {
  const struct {
    int64_t tempo;
    double rate;
    int32_t firstSpeed;
    bool alternates;
  } cases[] = {{120, gbStudioRate, 8, false}, {125, gbStudioRate, 8, true}, {97, gbStudioRate, 10, true},
               {120, vblankRate, 7, true},    {240, gbStudioRate, 4, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tempo << " BPM at " << c.rate);
    Project p = testkit::emptySong(4, true, c.tempo);
    p.order.assign(3, Slot{});
    p.loopStart = 1;
    p.channels[0].notesToEdit(0) = {note(60, 0, 2)};
    const Song song = planned(p, c.rate).song;
    EXPECT_EQ(song.ticksPerRow, c.firstSpeed);
    const double bar = 4 * 60.0 / static_cast<double>(c.tempo);
    for (const double seconds : barSeconds(song, c.rate)) EXPECT_NEAR(seconds, bar, bar * 0.01);
    bool speedSet = false;
    for (const auto& pattern : song.patterns)
      for (const Cell& cell : pattern.cells) speedSet = speedSet || cell.effect == effect::setSpeed;
    EXPECT_EQ(speedSet, c.alternates);
  }
}

TEST(UgeExport, EffectsOnePerCell) {
  Project p = testkit::emptySong(1, true, 125);
  Note arp = note(60, 0, 3);
  arp.arp = {4, 7};
  Note slide = note(60, 4, 5);
  slide.slide = 67;
  Note vibrato = note(60, 10, 2);
  vibrato.vibrato = 3;
  p.channels[0].notesToEdit(0) = {arp, slide, vibrato};
  const Played played = play(planned(p).song);
  for (size_t row = 0; row < 3; ++row) {
    EXPECT_EQ(played.rows[row].cells[0].effect, effect::arpeggio);
    EXPECT_EQ(played.rows[row].cells[0].parameter, 0x47);
  }
  EXPECT_EQ(played.rows[4].cells[0].note, 24);
  EXPECT_FALSE(played.rows[4].cells[0].hasEffect());
  for (size_t row = 5; row < 9; ++row) {
    const Cell& cell = played.rows[row].cells[0];
    EXPECT_EQ(cell.note, 31);
    EXPECT_EQ(cell.instrument, 0);  // no new attack
    EXPECT_EQ(cell.effect, effect::portamento);
    EXPECT_GT(cell.parameter, 0);
  }
  EXPECT_EQ(played.rows[10].cells[0].effect, effect::vibrato);
  // Speed changes go on another channel than the busy first one.
  for (const auto& row : played.rows)
    for (size_t c = 0; c < 4; ++c)
      if (row.cells[c].effect == effect::setSpeed) {
        EXPECT_NE(c, 0u);
      }
}

TEST(UgeExport, TheReportSaysWhatIsNotExact) {
  const struct {
    const char* says;
    void (*change)(Project&);
  } cases[] = {
      {"more than 20 ticks a row", [](Project& p) { p.tempo = 40; }},
      {"Muted channels are left out: PULSE 2.", [](Project& p) { p.channels[1].muted = true; }},
      {"1 notes starting together", [](Project& p) { p.channels[0].notesToEdit(0).push_back(note(67, 0, 2)); }},
      {"cannot glide: BEND.", [](Project& p) {
         p.channels[3].drums = {{.name = "STEADY", .clock = 900, .clockEnd = 900},
                                {.name = "BEND", .clock = 2400, .clockEnd = 400, .glide = 0.1}};
         p.channels[3].notesToEdit(0) = {note(0, 0, 1), note(1, 2, 1)};
       }},
      {"1 effects give way", [](Project& p) {
         Note both = note(60, 4, 3);
         both.arp = {3, 0};
         both.vibrato = 1;
         p.channels[0].notesToEdit(0).push_back(both);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    Project p = testkit::emptySong(1);
    p.channels[0].envelope = envelope_preset::shape(EnvelopePreset::organ, ChannelKind::pulse1);
    p.channels[0].notesToEdit(0) = {note(60, 0, 2)};
    p.channels[1].notesToEdit(0) = {note(60, 8, 2)};
    p.channels[1].envelope = p.channels[0].envelope;
    EXPECT_EQ(reportText(planned(p).report), "The song is exact.");
    c.change(p);
    EXPECT_NE(reportText(planned(p).report).find(c.says), std::string::npos) << reportText(planned(p).report);
  }
}

TEST(UgeExport, TooLongASongIsRefusedSayingHowLong) {
  Project p = testkit::emptySong(4);
  p.order.assign(128, Slot{});
  p.channels[0].notesToEdit(0) = {note(60, 0, 2)};
  const auto refused = planSong(p, "Song", gbStudioRate);
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().find("127"), std::string::npos);
  EXPECT_NE(refused.error().find("508 bars"), std::string::npos);
  p.order.resize(127);
  EXPECT_TRUE(planSong(p, "Song", gbStudioRate).ok());
  EXPECT_FALSE(planSong(testkit::emptySong(), "Song", gbStudioRate).ok());
}

TEST(UgeExport, InstrumentsFollowLevelsAndEnvelopes) {
  Project p = testkit::emptySong(4);
  p.channels[0].volume = 15;
  p.channels[0].envelope = envelope_preset::shape(EnvelopePreset::pluck, ChannelKind::pulse1);
  p.channels[1].volume = 15;
  p.channels[1].envelope = envelope_preset::shape(EnvelopePreset::organ, ChannelKind::pulse2);
  p.channels[1].duty = Duty::d125;
  for (int64_t v = 1; v <= 15; ++v) p.channels[0].notesToEdit(0).push_back(note(60, v * 2, 1, v));
  p.channels[1].notesToEdit(0) = {note(60, 0, 1, 15)};
  const Planned plan = planned(p);
  const auto& bank = plan.song.instruments[0];
  ASSERT_EQ(bank.size(), 15u);  // 16 sounds, two nearby levels merged
  const Played played = play(plan.song);
  const Instrument& organ = bank.at(static_cast<size_t>(played.rows[0].cells[1].instrument - 1));
  EXPECT_EQ(organ.duty, 0);
  EXPECT_EQ(organ.envelopePace, 0);
  EXPECT_EQ(organ.initialVolume, 15);
  const Instrument& loud = bank.at(static_cast<size_t>(played.rows[30].cells[0].instrument - 1));
  EXPECT_EQ(loud.initialVolume, 15);
  EXPECT_FALSE(loud.envelopeUp);
  EXPECT_GT(loud.envelopePace, 0);
  EXPECT_NE(reportText(plan.report).find("merged"), std::string::npos);
}

// A lead and its thinner echo on pulse 1: one instrument per distinct sound.
TEST(UgeExport, EachNoteTakesItsInstrumentsSound) {
  Project p = testkit::emptySong(4);
  p.channels[0].volume = 15;
  varkoon::Instrument echo = p.channels[0].instrument(0);
  echo.duty = Duty::d125;
  p.channels[0].instruments = {echo, p.channels[0].instrument(0)};
  auto& notes = p.channels[0].notesToEdit(0);
  notes = {note(60, 0, 1, 15), note(60, 2, 1, 15), note(60, 4, 1, 15), note(60, 6, 1, 15)};
  notes[1].instrument = 1;
  notes[3].instrument = 2;  // a copy of the own sound
  const Planned plan = planned(p);
  const Played played = play(plan.song);
  const auto& bank = plan.song.instruments[0];
  ASSERT_EQ(bank.size(), 2u);
  const auto dutyAt = [&](size_t row) {
    return bank.at(static_cast<size_t>(played.rows[row].cells[0].instrument - 1)).duty;
  };
  EXPECT_EQ(dutyAt(0), 2);
  EXPECT_EQ(dutyAt(2), 0);
  EXPECT_EQ(played.rows[6].cells[0].instrument, played.rows[0].cells[0].instrument);
}

// A song as the project's own reader takes the exported bytes back.
Song readBack(const Project& p) {
  const auto read = parseSong(fileBytes(planned(p).song));
  EXPECT_TRUE(read.ok()) << (read.ok() ? "" : read.error());
  return read.ok() ? read.value() : Song{};
}

// A drum set of its own: each row is a noise instrument of its width, its
// envelope falling from the note's level to silence when the drum's decay
// does, its length (or its decay, when that is shorter) on the length
// register, and a note that gives its clock.
TEST(UgeExport, EachDrumOfTheSetIsANoiseInstrument) {
  const struct {
    DrumSound drum;
    int32_t note, width, pace, length;
    bool lengthOn;
  } cases[] = {
      // An octave of clock is 12 notes; 15 steps fall in 2 × 15 / 64 s.
      {{.name = "LOW", .clock = 1200, .clockEnd = 1200, .decay = 0.5}, 12, 0, 2, 0, false},
      {{.name = "RIM", .shortWidth = true, .clock = 4800, .clockEnd = 4800, .decay = 0.5, .length = 0.1},
       36, 1, 2, 38, true},  // (64 − 38) / 256 s
      {{.name = "TICK", .clock = 524288, .clockEnd = 524288, .decay = 0.05}, 63, 0, 1, 51, true},
      {{.name = "CRASH", .clock = 16, .clockEnd = 16, .decay = 2, .length = 3}, 0, 0, 7, 0, false},
  };
  Project p = testkit::emptySong(1);
  Channel& noise = p.channels[3];
  noise.volume = 15;
  for (const auto& c : cases) noise.drums.push_back(c.drum);
  auto& notes = noise.notesToEdit(0);
  for (int64_t row = 0; row < 4; ++row) notes.push_back(note(row, row * 2, 1));
  notes.push_back(note(9, 8, 1));  // past the set: its last row
  const Song song = readBack(p);
  const auto& bank = song.instruments[static_cast<size_t>(InstrumentKind::noise)];
  std::set<int32_t> used;
  for (size_t row = 0; row < 5; ++row) {
    const auto& c = cases[std::min<size_t>(row, 3)];
    SCOPED_TRACE(c.drum.name);
    const Cell& cell = song.patterns.at(static_cast<size_t>(song.orders[3][0])).cells[row * 2];
    EXPECT_EQ(cell.note, c.note);
    ASSERT_GE(cell.instrument, 1);
    used.insert(cell.instrument);
    const Instrument& i = bank.at(static_cast<size_t>(cell.instrument - 1));
    EXPECT_EQ(i.name, c.drum.name + " level 15");
    EXPECT_EQ(std::tie(i.noiseWidth, i.initialVolume, i.envelopeUp, i.envelopePace, i.length, i.lengthOn),
              std::tuple(c.width, 15, false, c.pace, c.length, c.lengthOn));
  }
  EXPECT_EQ(used.size(), 4u);
}

// Fifteen drums at two levels each need 30 instruments: the levels of each
// drum merge into one, so every drum keeps its own instrument.
TEST(UgeExport, AFullDrumSetFitsTheBankByMergingLevels) {
  Project p = testkit::emptySong(4);
  Channel& noise = p.channels[3];
  for (int64_t row = 0; row < 15; ++row) {
    noise.drums.push_back({.name = std::to_string(100 + row), .shortWidth = row % 2 == 1,
                           .clock = 1000.0 + 500.0 * static_cast<double>(row)});
    noise.drums.back().clockEnd = noise.drums.back().clock;
    noise.notesToEdit(0).push_back(note(row, row * 2, 1, 15));
    noise.notesToEdit(0).push_back(note(row, row * 2 + 1, 1, 9));
  }
  const Planned plan = planned(p);
  const auto& bank = plan.song.instruments[static_cast<size_t>(InstrumentKind::noise)];
  ASSERT_EQ(bank.size(), 15u);
  const Played played = play(plan.song);
  for (size_t row = 0; row < 15; ++row) {
    SCOPED_TRACE(row);
    const Cell& loud = played.rows[row * 2].cells[3];
    const Cell& quiet = played.rows[row * 2 + 1].cells[3];
    EXPECT_EQ(loud.instrument, quiet.instrument);
    EXPECT_EQ(bank.at(static_cast<size_t>(loud.instrument - 1)).noiseWidth, static_cast<int32_t>(row % 2));
    EXPECT_EQ(loud.note, noiseNoteOf(noise.drums[row].clock));
  }
  EXPECT_NE(reportText(plan.report).find("Nearby levels are merged: the noise sounds"), std::string::npos);
}

// Every default drum and a pitch past the set, at levels enough to merge.
Project defaultDrums() {
  Project p = testkit::emptySong(2, true, 125);
  auto& notes = p.channels[3].notesToEdit(0);
  for (int64_t t = 0; t < 32; ++t) notes.push_back(note(t % 5 == 4 ? 7 : t % 4, t, 1 + t % 3, 1 + t % 15));
  p.channels[0].notesToEdit(0) = {note(60, 0, 8)};
  return p;
}

Project dense() { return testkit::denseSong(2, 97); }
Project expressive() { return testkit::expressiveSong(2, 133); }

// The exported bytes of a table of songs, as this exporter wrote them when
// the noise channel had only its four fixed drums.
TEST(UgeExport, WritesTheSameBytesAsBefore) {
  const struct {
    const char* name;
    Project (*song)();
    size_t size;
    uint64_t fingerprint;
  } songs[] = {
      {"default drums", defaultDrums, 67010, 0xfeb855196a05d3f1ull},
      {"dense", dense, 68102, 0xf6ca216ee89a92fbull},
      {"expressive", expressive, 68102, 0x6d66779fa83a1bcfull},
  };
  for (const auto& golden : songs) {
    SCOPED_TRACE(golden.name);
    const std::string bytes = fileBytes(planned(golden.song()).song);
    EXPECT_EQ(bytes.size(), golden.size);
    EXPECT_EQ(testkit::fnv1a(bytes), golden.fingerprint);
  }
}

}  // namespace
}  // namespace varkoon::uge
