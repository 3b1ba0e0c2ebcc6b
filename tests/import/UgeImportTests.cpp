/*
 * Checks importSong from two sides. Some tests send a Project through roundTrip, which plans,
 * writes, parses and imports it, and compare the notes before and after with heard. Others build a
 * Song row by row with songOf and hand it straight to importSong, which lets them place effects
 * and instruments directly. Cells count instruments from 1, while imported notes count sounds from
 * 0, the channel's own. What the import has to change or drop is expected in its report.
 */
#include "import/UgeImport.hpp"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "audio/Songs.hpp"
#include "export/UgeExporter.hpp"
#include "export/UgeWriter.hpp"
#include "import/UgeReader.hpp"

namespace varkoon::uge {
namespace {

using testkit::note;

// The parts of a note that a round trip must keep exactly. Velocity and instrument are left out,
// and the tests that care about them look at the notes themselves.
struct Heard {
  int64_t pitch, start, length;
  std::optional<int64_t> slide;
  int64_t vibrato;
  std::array<int64_t, 2> arp;
  friend bool operator==(const Heard&, const Heard&) = default;
};

// Lets a failed comparison print readable notes instead of raw bytes. A slide of -1 stands for no
// slide.
std::ostream& operator<<(std::ostream& os, const Heard& h) {
  return os << "{" << h.pitch << " @" << h.start << "+" << h.length << " slide " << h.slide.value_or(-1) << " vib "
            << h.vibrato << " arp " << h.arp[0] << "," << h.arp[1] << "}";
}

// Sorting by start makes two projects comparable whatever order their notes are stored in. The
// sort is not stable and looks at nothing but the start, so it suits channels where no two notes
// start together.
std::vector<Heard> heard(const Project& p, size_t channel) {
  std::vector<Heard> out;
  for (const Note& n : p.songNotes(channel)) out.push_back({n.pitch, n.start, n.length, n.slide, n.vibrato, n.arp});
  std::sort(out.begin(), out.end(), [](const Heard& a, const Heard& b) { return a.start < b.start; });
  return out;
}

// Takes the full path out and back, through real file bytes rather than the planned song itself,
// so a fault in planner, writer, reader or importer can show here. Both ends must be given the
// same rate, or the tempo would not come back.
Imported roundTrip(const Project& p) {
  const auto planned = planSong(p, "Trip", gbStudioRate);
  EXPECT_TRUE(planned.ok());
  const auto read = parseSong(fileBytes(planned.value().song));
  EXPECT_TRUE(read.ok());
  auto imported = importSong(read.value(), gbStudioRate);
  EXPECT_TRUE(imported.ok());
  return std::move(imported).value();
}

TEST(UgeImport, AnExportedSongComesBackWithItsNotesLoopAndTempo) {
  for (const int64_t tempo : {120, 125, 97}) {
    SCOPED_TRACE(tempo);
    Project p = testkit::emptySong(4, true, tempo);
    p.order.assign(3, Slot{});
    // Just the middle slot gets another pattern, and on the first channel alone. Slots 0 and 2
    // stay equal, which the last check of this test relies on.
    p.order[1].cells[0] = p.addPattern(0);
    p.loopStart = 1;
    Note arp = note(60, 0, 4);
    arp.arp = {3, 7};
    Note slide = note(64, 8, 6);
    slide.slide = 57;
    Note vibrato = note(72, 20, 8);
    vibrato.vibrato = 2;
    p.channels[0].notesToEdit(0) = {arp, slide, vibrato, note(40, 40, 24)};
    // A note of 64 sixteenths fills the four bars of the slot from edge to edge.
    p.channels[0].notesToEdit(1) = {note(50, 0, 64)};
    p.channels[1].notesToEdit(0) = {note(84, 4, 2), note(86, 6, 1)};
    p.channels[2].notesToEdit(0) = {note(36, 0, 16), note(90, 32, 3)};
    p.channels[3].notesToEdit(0) = {note(0, 0, 1), note(1, 4, 1), note(2, 8, 1), note(3, 12, 1)};
    const Imported back = roundTrip(p);
    EXPECT_EQ(back.project.tempo, tempo);
    EXPECT_EQ(back.project.loopStart, 1);
    EXPECT_EQ(back.project.order.size(), 3u);
    for (size_t c = 0; c < 4; ++c) EXPECT_EQ(heard(back.project, c), heard(p, c)) << c;
    EXPECT_TRUE(back.project.channels[3].drums.empty());  // the default drums, exactly
    // Equal slots are one pattern.
    EXPECT_EQ(back.project.order[0].cells[3], back.project.order[2].cells[3]);
  }
}

// A drum set of its own, played at two levels and last row first, comes back
// as the same rows in their order: the name, the width, the nearest clock a
// note gives, and a sound that ends as the decay or the length ends it,
// within half a step of the envelope's pace (a decay faster than the
// envelope moves is cut by the length).
TEST(UgeImport, AnExportedDrumSetComesBackClose) {
  Project p = testkit::emptySong(2);
  Channel& noise = p.channels[3];
  noise.volume = 15;
  noise.drums = {{.name = "THUD", .clock = 700, .clockEnd = 700, .decay = 0.4},
                 {.name = "TIN", .shortWidth = true, .clock = 9000, .clockEnd = 9000, .decay = 1.2, .length = 0.1},
                 {.name = "SWISH", .clock = 30000, .clockEnd = 20000, .glide = 0.2, .decay = 0.08}};
  // The steps t = 0, 2, 4, 6 play rows 2, 1, 0, 2 with lengths 1, 3, 1, 3 and velocities 15, 8,
  // 15, 8. Over the 12 hits each row is heard four times, twice at each level, and the last row
  // comes first, so row order cannot simply follow the order of hearing.
  for (int64_t t = 0; t < 24; t += 2)
    noise.notesToEdit(0).push_back(note(2 - t / 2 % 3, t, 1 + t % 4, t % 4 == 0 ? 15 : 8));
  const Imported back = roundTrip(p);
  const Channel& got = back.project.channels[3];
  ASSERT_EQ(got.drums.size(), noise.drums.size());
  for (size_t row = 0; row < got.drums.size(); ++row) {
    const DrumSound& was = noise.drums[row];
    const DrumSound& is = got.drums[row];
    SCOPED_TRACE(was.name);
    EXPECT_EQ(is.name, was.name);
    EXPECT_EQ(is.shortWidth, was.shortWidth);
    // Clocks are compared as noise notes because the file stores a note, and different clocks can
    // share the nearest one.
    EXPECT_EQ(noiseNoteOf(is.clock), noiseNoteOf(was.clock));
    // The time at which the sound is over: the earlier of decay and length, or the decay when no
    // length is set. For TIN that is 0.1, not 1.2.
    const auto end = [](const DrumSound& d) { return std::min(d.decay, d.length.value_or(d.decay)); };
    // The envelope's pace changes the fall from 15 in steps of 15/64 second, so the nearest pace
    // is at most 15/128 away. THUD's 0.4 lies nearest to 30/64, about 0.47.
    EXPECT_NEAR(end(is), end(was), 15.0 / 128);
    constexpr double fastest = 15.0 / 64;  // the envelope's fall from 15 at its quickest pace
    // SWISH decays in 0.08 seconds, quicker than the envelope's 15/64, about 0.23, so its decay is
    // expected near the latter. Its end, checked above, still has to be near 0.08.
    EXPECT_NEAR(is.decay, std::max(was.decay, fastest), 15.0 / 128);
  }
  // Each drum comes back as the hit it plays, whatever its note's length.
  auto hits = heard(p, 3);
  // The hits were written with lengths 1 and 3, and a drum's own sound decides how long it is
  // heard, so the expected side is evened out to 1.
  for (Heard& h : hits) h.length = 1;
  EXPECT_EQ(heard(back.project, 3), hits);
}

// Cuts the rows into patterns and gives each channel patterns of its own, listed in order. Rows
// missing from the last pattern stay empty cells. The wave bank is not filled, so rows with a wave
// instrument need one set by the test.
Song songOf(std::vector<std::array<Cell, 4>> rows, int32_t ticksPerRow = 8) {
  Song song;
  song.ticksPerRow = ticksPerRow;
  song.instruments[0] = {{.initialVolume = 12, .envelopePace = 0, .duty = 1}};
  song.instruments[2] = {{.initialVolume = 15, .envelopePace = 1},
                         {.initialVolume = 15, .envelopePace = 1, .noiseWidth = 1},
                         {.initialVolume = 15, .envelopePace = 0}};
  for (size_t at = 0; at < rows.size(); at += rowsPerPattern) {
    for (size_t c = 0; c < 4; ++c) {
      // The key is the number of patterns so far, hence unique: 0 to 3 for the first stretch of
      // rows, 4 to 7 for the next.
      Pattern p{.key = static_cast<int32_t>(song.patterns.size())};
      for (size_t r = 0; r < rowsPerPattern && at + r < rows.size(); ++r) p.cells[r] = rows[at + r][c];
      song.patterns.push_back(p);
      song.orders[c].push_back(p.key);
    }
  }
  return song;
}

TEST(UgeImport, PlaysTheCellsAsTheDriverDoes) {
  std::vector<std::array<Cell, 4>> rows(64);
  rows[0][0] = {.note = 24, .instrument = 1, .effect = effect::arpeggio, .parameter = 0x37};
  rows[4][0] = {.note = 31, .effect = effect::portamento, .parameter = 8};  // slides the C
  rows[6][0] = {.effect = effect::noteCut};
  rows[8][0] = {.note = 100};  // out of the driver's range: nothing
  rows[10][0] = {.note = 26, .effect = effect::vibrato, .parameter = 0x58};
  rows[12][0] = {.effect = effect::setVolume, .parameter = 0};
  rows[14][0] = {.note = 60, .effect = effect::setVolume, .parameter = 7};
  rows[15][0] = {.effect = effect::jump, .parameter = 0x01};
  rows[0][3] = {.note = 24, .instrument = 1};
  rows[2][3] = {.note = 50, .instrument = 1};
  rows[4][3] = {.note = 50, .instrument = 2};
  rows[6][3] = {.note = 40, .instrument = 1};
  rows[8][3] = {.note = 40, .instrument = 3};
  rows[1][2] = {.effect = 0x8, .parameter = 0x11};
  const auto imported = importSong(songOf(rows), gbStudioRate);
  ASSERT_TRUE(imported.ok()) << imported.error();
  const Project& p = imported.value().project;
  // At 8 ticks a row the tempo is 120, and it falls as the ticks rise: 960 divided by the ticks
  // per row.
  EXPECT_EQ(p.tempo, 120);
  EXPECT_EQ(p.bars, 4);
  ASSERT_EQ(p.order.size(), 1u);
  const auto pulse = p.songNotes(0);
  ASSERT_EQ(pulse.size(), 3u);
  // Note 24 arrives as pitch 60, so the import adds 36. The portamento on row 4 starts no note of
  // its own but becomes this one's slide, to 31 + 36 = 67, and the cut on row 6 gives the length
  // 6.
  EXPECT_EQ(std::tie(pulse[0].pitch, pulse[0].start, pulse[0].length), std::tuple(60, 0, 6));
  EXPECT_EQ(pulse[0].arp, (std::array<int64_t, 2>{3, 7}));
  EXPECT_EQ(pulse[0].slide, 67);
  EXPECT_EQ(pulse[0].velocity, 12);
  // Volume 0 on row 12 ends the note from row 10, just as a cut would.
  EXPECT_EQ(std::tie(pulse[1].pitch, pulse[1].start, pulse[1].length), std::tuple(62, 10, 2));
  EXPECT_GT(pulse[1].vibrato, 0);
  // The jump on row 15 is taken after that row has played, so the last note covers rows 14 and 15.
  // Its velocity comes from the volume effect and not from the instrument's 12.
  EXPECT_EQ(std::tie(pulse[2].pitch, pulse[2].start, pulse[2].length, pulse[2].velocity), std::tuple(96, 14, 2, 7));
  EXPECT_EQ(p.channels[0].duty, Duty::d25);
  EXPECT_EQ(p.channels[0].envelope.sustain, 1);
  // Each instrument and note the noise channel plays is a drum of its own.
  std::vector<int64_t> drumRows;
  for (const Note& n : p.songNotes(3)) drumRows.push_back(n.pitch);
  // The bank is sorted by instrument, then by note: (1, 24), (1, 40), (1, 50), (2, 50), (3, 40).
  // The hits come as 24, 50, 50, 40, 40 with instruments 1, 1, 2, 1, 3, which gives rows 0, 2, 3,
  // 1, 4.
  EXPECT_EQ(drumRows, (std::vector<int64_t>{0, 2, 3, 1, 4}));  // in the bank's order
  const auto& drums = p.channels[3].drums;
  ASSERT_EQ(drums.size(), 5u);
  const struct {
    const char* name;
    bool shortWidth;
    int32_t note;
    // A fall from volume 15 at pace 1 takes 15 steps of 1/64 second. Pace 0 never falls, so the
    // longest decay allowed takes its place.
    double decay;
  } expected[] = {{"DRUM 1", false, 24, 15.0 / 64},
                  {"DRUM 1", false, 40, 15.0 / 64},
                  {"DRUM 1", false, 50, 15.0 / 64},
                  {"DRUM 2", true, 50, 15.0 / 64},
                  {"DRUM 3", false, 40, DrumSound::decayRange.high}};  // a held envelope
  for (size_t row = 0; row < drums.size(); ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(drums[row].name, expected[row].name);
    EXPECT_EQ(drums[row].shortWidth, expected[row].shortWidth);
    EXPECT_EQ(noiseNoteOf(drums[row].clock), expected[row].note);
    EXPECT_DOUBLE_EQ(drums[row].decay, expected[row].decay);
  }
  // The jump after 16 rows returns to the start of the slot.
  EXPECT_EQ(p.loopStart, 0);
  const std::string report = imported.value().report.empty() ? "" : imported.value().report.back();
  EXPECT_NE(report.find("panning (8xx)"), std::string::npos) << report;
}

// A lead and its thinner echo on pulse 1, and a third sound heard once.
TEST(UgeImport, EachInstrumentAChannelPlaysBecomesOneOfItsSounds) {
  std::vector<std::array<Cell, 4>> rows(64);
  // Instrument 2 is heard three times, 1 and 3 once each, and 1 before 3. The order of sounds
  // expected below rests on these counts and places.
  for (const auto& [row, number] : {std::pair{0, 2}, {4, 1}, {8, 2}, {12, 3}, {16, 2}}) rows[row][0] = {.note = 24, .instrument = number};
  Song song = songOf(rows);
  song.instruments[0] = {{.name = "ECHO", .initialVolume = 6, .duty = 0},
                         {.name = "LEAD", .initialVolume = 15, .envelopePace = 3, .duty = 2},
                         {.name = "", .initialVolume = 9, .duty = 3}};
  const auto imported = importSong(song, gbStudioRate);
  ASSERT_TRUE(imported.ok()) << imported.error();
  const Channel& pulse = imported.value().project.channels[0];
  // The sound used most is the channel's own; the others in the order heard.
  EXPECT_EQ(pulse.duty, Duty::d50);
  EXPECT_LT(pulse.envelope.sustain, 1);
  ASSERT_EQ(pulse.instruments.size(), 2u);
  EXPECT_EQ(std::tie(pulse.instruments[0].name, pulse.instruments[0].duty), std::tuple("ECHO", Duty::d125));
  // An instrument without a name is called by its number in the bank, 3, not by its place among
  // the channel's sounds.
  EXPECT_EQ(std::tie(pulse.instruments[1].name, pulse.instruments[1].duty), std::tuple("INSTRUMENT 3", Duty::d75));
  std::vector<int64_t> sounds, velocities;
  for (const Note& n : imported.value().project.songNotes(0)) {
    sounds.push_back(n.instrument);
    velocities.push_back(n.velocity);
  }
  EXPECT_EQ(sounds, (std::vector<int64_t>{0, 1, 0, 2, 0}));
  // No cell sets a volume, so each velocity is the initial volume of the instrument played.
  EXPECT_EQ(velocities, (std::vector<int64_t>{15, 6, 15, 9, 15}));

  // Through the export and back, each note keeps its sound.
  Project p = testkit::emptySong(1, false, 120);
  varkoon::Instrument echo = p.channels[0].instrument(0);
  echo.duty = Duty::d125;
  p.channels[0].instruments = {echo};
  auto& notes = p.channels[0].notesToEdit(0);
  notes = {note(60, 0, 2), note(60, 2, 2), note(62, 4, 2), note(62, 6, 2), note(64, 8, 2)};
  // Sound 1 is the first of the further instruments. These two notes start at 2 and 6, which is
  // what the remainder of 2 in the check below picks out.
  notes[1].instrument = notes[3].instrument = 1;
  const Project back = roundTrip(p).project;
  // The comparison is by duty and not by number, since the import numbers the sounds anew by use.
  for (const Note& n : back.songNotes(0))
    EXPECT_EQ(back.channels[0].instrument(n.instrument).duty, n.start % 4 == 2 ? Duty::d125 : Duty::d50) << n.start;

  // A whole bank of 15 fits a channel: its own sound and 14 more.
  std::vector<std::array<Cell, 4>> all(64);
  for (int32_t n = 1; n <= 15; ++n) all[static_cast<size_t>(n)][0] = {.note = 24, .instrument = n};
  // Instrument 15 is heard here and again on row 15. Being the only one used twice it becomes the
  // channel's own sound 0, and instruments 1 to 14 keep their numbers.
  all[0][0] = {.note = 24, .instrument = 15};
  song = songOf(all);
  // Fifteen instruments with the same settings still have to come back as fifteen sounds, so they
  // are told apart by number and not by content.
  song.instruments[0].assign(15, {.duty = 1});
  const auto whole = importSong(song, gbStudioRate);
  ASSERT_TRUE(whole.ok());
  EXPECT_EQ(whole.value().project.channels[0].instruments.size(), varkoon::Instrument::maxFurther);
  sounds.clear();
  for (const Note& n : whole.value().project.songNotes(0)) sounds.push_back(n.instrument);
  EXPECT_EQ(sounds, (std::vector<int64_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0}));
}

TEST(UgeImport, SaysWhatItCouldNotKeep) {
  const struct {
    const char* name;
    int32_t ticksPerRow;
    bool breakEarly;
    const char* says;
    int64_t tempo;
  } cases[] = {{"faster than 300", 2, false, "faster than 300 BPM", 300},
               {"slower than 40", 30, false, "slower than 40", 40},
               {"loop inside a slot", 8, true, "the whole song loops", 120}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // 128 rows make two orders, so row 70 is row 6 of order 1. The break's parameter counts rows
    // from 1, which makes 9 mean row 8.
    std::vector<std::array<Cell, 4>> rows(128);
    rows[0][0] = {.note = 24, .instrument = 1};
    // Order 1 breaks to row 8 of order 0 (the list wraps), inside the first slot.
    if (c.breakEarly) rows[70][2] = {.effect = effect::patternBreak, .parameter = 9};
    const auto imported = importSong(songOf(rows, c.ticksPerRow), gbStudioRate);
    ASSERT_TRUE(imported.ok());
    // The tempo is held to the range 40 to 300: 2 ticks a row would be 480 and 30 ticks would be
    // 32.
    EXPECT_EQ(imported.value().project.tempo, c.tempo);
    EXPECT_NE(reportText(imported.value().report).find(c.says), std::string::npos)
        << reportText(imported.value().report);
  }
  // A song without orders has nothing to play and is refused, not imported as an empty project.
  EXPECT_FALSE(importSong(Song{}, gbStudioRate).ok());
  // Sixteen sounds on the noise channel: the last plays the nearest of 15.
  std::vector<std::array<Cell, 4>> drums(64);
  // Notes 20 to 35 on one instrument make 16 different drums. Rows 0 to 14 take notes 20 to 34,
  // and the hit on 35 falls to row 14, its nearest neighbour.
  for (int32_t n = 0; n < 16; ++n) drums[static_cast<size_t>(n) * 2][3] = {.note = 20 + n, .instrument = 1};
  const auto full = importSong(songOf(drums), gbStudioRate);
  ASSERT_TRUE(full.ok());
  EXPECT_EQ(full.value().project.channels[3].drums.size(), 15u);
  EXPECT_EQ(full.value().project.songNotes(3).back().pitch, 14);
  EXPECT_NE(reportText(full.value().report).find("1 noise notes play a nearby drum"), std::string::npos);
}

}  // namespace
}  // namespace varkoon::uge
