/*
 * Covers how a note finds its sound: by instrument index on a melodic channel, by pitch on the
 * noise channel. Index 0 is the channel's own sound and further instruments count from 1, while
 * drum rows count from 0. The first tests look sounds up and clamp notes and drums to what exists.
 * The list tests then edit the entries and compare the returned renumbering, which says where
 * notes of each old entry must point.
 */
#include <gtest/gtest.h>

#include <functional>

#include "model/InstrumentList.hpp"
#include "model/NoiseVoiceKind.hpp"
#include "model/Project.hpp"

namespace varkoon {
namespace {

Instrument echo() {
  return {.name = "ECHO", .duty = Duty::d125, .envelope = {0.01, 0.1, 0.3, 0.2}};
}

TEST(Instrument, IndexZeroOrNamingNoneIsTheChannelsOwnSound) {
  Channel channel = Channel::defaultFor(ChannelKind::pulse2);
  channel.instruments = {echo()};
  // With one further instrument only index 1 names it; 2 is just past the end and -1 is below the
  // start.
  for (const int64_t index : {int64_t{0}, int64_t{2}, int64_t{-1}}) {
    SCOPED_TRACE(index);
    const Instrument own = channel.instrument(index);
    EXPECT_EQ(own.duty, channel.duty);
    EXPECT_EQ(own.envelope, channel.envelope);
    EXPECT_EQ(own.wave, channel.wave);
  }
  EXPECT_EQ(channel.instrument(1), echo());
}

// The channel is an index into the project's channels, and the expected instrument is read only
// for a note that survives.
struct InstrumentFitCase {
  const char* name;
  size_t channel;
  int64_t pitch, instrument;
  bool survives;
  int64_t expected;
};

// Pulse 1 has two further instruments, the noise channel six drums.
TEST(Instrument, ClampNotesKeepsIndicesAndDrumsTheChannelHas) {
  // A bad instrument index falls back to 0 and the note stays, but a pitch with no drum row
  // removes the note.
  const InstrumentFitCase cases[] = {
      {"own sound", 0, 60, 0, true, 0},
      {"last instrument", 0, 60, 2, true, 2},
      {"past the last becomes own", 0, 60, 3, true, 0},
      {"negative becomes own", 0, 60, -4, true, 0},
      {"channel without instruments", 1, 60, 1, true, 0},
      {"noise ignores instruments", 3, 2, 1, true, 0},
      {"last drum row", 3, 5, 0, true, 0},
      {"past the last drum row", 3, 6, 0, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Project p;
    p.channels[0].instruments = {echo(), echo()};
    // Six drums make rows 0 to 5 valid, so pitch 5 stays here although the default set ends at row
    // 3.
    p.channels[3].drums = std::vector<DrumSound>(6);
    Note note{.pitch = c.pitch, .instrument = c.instrument};
    p.channels[c.channel].notesToEdit(0) = {note};
    p.clampNotes();
    const auto& notes = p.channels[c.channel].pattern(0).notes;
    // This must stop the case on a mismatch, because notes[0] is read next.
    ASSERT_EQ(notes.size(), c.survives ? 1u : 0u);
    if (c.survives) {
      EXPECT_EQ(notes[0].instrument, c.expected);
    }
  }
}

TEST(DrumSound, TheDefaultSetIsTodaysFourAndAPitchPastTheLastRowPlaysTheLast) {
  Channel noise = Channel::defaultFor(ChannelKind::noise);
  ASSERT_EQ(noise.drumSet().size(), noise_voice_kind::allCases.size());
  for (const auto kind : noise_voice_kind::allCases)
    EXPECT_EQ(noise.drum(noise_voice_kind::rawValue(kind)).name, noise_voice_kind::label(kind));
  // Comparing addresses shows that pitch 9 reaches the last drum in the set itself, not a copy of
  // it.
  EXPECT_EQ(&noise.drum(9), &noise.drumSet().back());
  // Assigning drums replaces the whole default set, so with a single drum row 3 falls back to row
  // 0.
  noise.drums = {DrumSound{.name = "CLAP"}};
  EXPECT_EQ(noise.drum(3).name, "CLAP");
  // The drums count in channel equality, so a changed set makes the channel differ from the
  // default.
  EXPECT_NE(noise, Channel::defaultFor(ChannelKind::noise));
}

TEST(DrumSound, ClampedBringsEveryValueIntoRange) {
  // Each field starts outside its range, and the two clocks lie on opposite sides so that both
  // limits are tested.
  const DrumSound wild{.clock = 1, .clockEnd = 1e9, .glide = -1, .level = 3, .decay = 0, .length = 100};
  const DrumSound d = wild.clamped();
  EXPECT_EQ(d.clock, DrumSound::clockRange.low);
  EXPECT_EQ(d.clockEnd, DrumSound::clockRange.high);
  EXPECT_EQ(d.glide, 0);
  EXPECT_EQ(d.level, 1);
  EXPECT_EQ(d.decay, DrumSound::decayRange.low);
  EXPECT_EQ(d.length, DrumSound::lengthRange.high);
}

// Lists the entries in index order. A pulse channel begins with its own sound, so its further
// instruments start at 1, while the noise channel lists just its drums.
std::vector<std::string> names(const Channel& channel) {
  std::vector<std::string> out;
  for (size_t i = 0; i < instrument_list::count(channel); ++i)
    out.push_back(instrument_list::name(channel, static_cast<int64_t>(i)));
  return out;
}

Channel pulseWith(std::vector<std::string> further) {
  Channel channel = Channel::defaultFor(ChannelKind::pulse1);
  for (auto& name : further) channel.instruments.push_back({.name = name, .envelope = {}});
  return channel;
}

// Every change tells where each entry's notes go, so that they keep their
// sound; the channel's own sound stays first.
TEST(InstrumentList, ChangesRenumberTheNotesSoThatEachKeepsItsSound) {
  using Change = std::function<std::optional<instrument_list::Renumbering>(Channel&)>;
  // In places, the position is an entry's old index and the value its new one. No value means that
  // the change was refused.
  struct Case {
    const char* name;
    Channel channel;
    Change change;
    std::vector<std::string> names;
    std::optional<instrument_list::Renumbering> places;
  };
  // This channel already holds the largest number of further instruments, so one more must be
  // refused.
  Channel fullPulse = pulseWith(std::vector<std::string>(Instrument::maxFurther, "X"));
  // Deleting entry 2 of own, A, B, C gives {0, 1, 0, 2}: B's notes fall back to the own sound and
  // C moves from 3 to 2. Moving 1 to 3 gives {0, 3, 1, 2}, since B and C each step up by one. A
  // duplicate is put right after its source, so duplicating entry 0 pushes A from 1 to 2. After
  // the kick is deleted its notes stay on row 0, which is now the snare.
  const Case cases[] = {
      {"add", pulseWith({"A"}), [](Channel& c) { return instrument_list::add(c); }, {"PULSE 1", "A", "INSTRUMENT 2"},
       instrument_list::Renumbering{0, 1}},
      {"add past the limit", fullPulse, [](Channel& c) { return instrument_list::add(c); },
       names(fullPulse), std::nullopt},
      {"duplicate the own sound", pulseWith({"A"}), [](Channel& c) { return instrument_list::duplicate(c, 0); },
       {"PULSE 1", "PULSE 1", "A"}, instrument_list::Renumbering{0, 2}},
      {"delete", pulseWith({"A", "B", "C"}), [](Channel& c) { return instrument_list::remove(c, 2); },
       {"PULSE 1", "A", "C"}, instrument_list::Renumbering{0, 1, 0, 2}},
      {"the own sound stays", pulseWith({"A"}), [](Channel& c) { return instrument_list::remove(c, 0); },
       {"PULSE 1", "A"}, std::nullopt},
      {"move down", pulseWith({"A", "B", "C"}), [](Channel& c) { return instrument_list::move(c, 1, 3); },
       {"PULSE 1", "B", "C", "A"}, instrument_list::Renumbering{0, 3, 1, 2}},
      {"move up", pulseWith({"A", "B", "C"}), [](Channel& c) { return instrument_list::move(c, 3, 1); },
       {"PULSE 1", "C", "A", "B"}, instrument_list::Renumbering{0, 2, 3, 1}},
      {"move before the own sound", pulseWith({"A"}), [](Channel& c) { return instrument_list::move(c, 1, 0); },
       {"PULSE 1", "A"}, std::nullopt},
      {"add a drum", Channel::defaultFor(ChannelKind::noise), [](Channel& c) { return instrument_list::add(c); },
       {"KICK", "SNARE", "HAT", "NOISE", "DRUM 5"}, instrument_list::Renumbering{0, 1, 2, 3}},
      {"delete the kick", Channel::defaultFor(ChannelKind::noise),
       [](Channel& c) { return instrument_list::remove(c, 0); }, {"SNARE", "HAT", "NOISE"},
       instrument_list::Renumbering{0, 0, 1, 2}},
      {"duplicate the hat", Channel::defaultFor(ChannelKind::noise),
       [](Channel& c) { return instrument_list::duplicate(c, 2); }, {"KICK", "SNARE", "HAT", "HAT", "NOISE"},
       instrument_list::Renumbering{0, 1, 2, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The change works on a copy, so the original remains for the comparison below.
    Channel channel = c.channel;
    EXPECT_EQ(c.change(channel), c.places);
    EXPECT_EQ(names(channel), c.names);
    // A refused change must leave the whole channel as it was, not just its names.
    if (!c.places) {
      EXPECT_EQ(channel, c.channel);
    }
  }
}

TEST(InstrumentList, RenameTakesTheFurtherInstrumentsAndEveryDrum) {
  Channel pulse = pulseWith({"A"});
  // Entry 0 of a pulse channel cannot be renamed, whereas row 0 of the noise channel is a drum
  // like the others and can be. Giving an entry the name it already has also returns false.
  EXPECT_FALSE(instrument_list::rename(pulse, 0, "LEAD"));
  EXPECT_TRUE(instrument_list::rename(pulse, 1, "ECHO"));
  EXPECT_FALSE(instrument_list::rename(pulse, 1, "ECHO")) << "unchanged";
  Channel noise = Channel::defaultFor(ChannelKind::noise);
  EXPECT_TRUE(instrument_list::rename(noise, 0, "BOOM"));
  EXPECT_EQ(names(noise), (std::vector<std::string>{"BOOM", "SNARE", "HAT", "NOISE"}));
}

}  // namespace
}  // namespace varkoon
