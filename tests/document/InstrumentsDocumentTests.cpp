/*
 * Checks how further instruments and drum sets are read from and written to a song document. The
 * first two tests decode hand-made JSON: numbers out of range, surplus entries and indices naming
 * nothing are repaired, while wrong types and unknown names fail with the path of the key. The
 * last two encode projects and decode them again, to compare the whole song and the version chosen
 * for it. Cases carry their own check or change as a function, so one loop serves them all.
 */
#include "document/InstrumentsDocument.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "document/ProjectStore.hpp"

namespace varkoon {
namespace {

// Decoding puts the channels in the enum's order, so the value serves as the index.
const Channel& channelOf(const Project& p, ChannelKind kind) { return p.channels[static_cast<size_t>(kind)]; }

// The comma goes before each item but the first, as JSON allows none at the end: three times "{}"
// gives {},{},{}.
std::string repeated(const std::string& item, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += (i ? "," : "") + item;
  return out;
}

// One channel of `kind` with `channelKeys`, holding one note at `pitch` with `noteKeys`.
std::string song(const std::string& kind, const std::string& channelKeys, int pitch = 60,
                 const std::string& noteKeys = "") {
  return R"({"channels":[{"kind":")" + kind + "\"" + channelKeys + R"(,"notes":[{"pitch":)" + std::to_string(pitch) +
         R"(,"start":0,"length":4)" + noteKeys + "}]}]}";
}

// The duty is written as its raw number; 0 reads as d125.
const std::string echo = R"({"name":"ECHO","duty":0,"envelope":{"attack":0.01,"decay":0.2,"sustain":0.3,"release":0.4}})";

TEST(InstrumentsDocument, InstrumentsAndDrumsAreReadWithinTheirLimits) {
  struct Case {
    const char* name;
    std::string json;
    ChannelKind kind;
    std::function<void(const Channel&)> check;
  };
  // Longer than a name may be, so that reading has to cut it.
  const std::string longName(40, 'x');
  // An instrument index counts from 1, since 0 stands for the channel's own sound: with one
  // instrument listed, 1 names it and 2 falls back to 0. A noise note's pitch counts drum rows
  // from 0, so with two drums a pitch of 3 becomes 1, the last row. Lists of 20 entries are cut to
  // the limit without an error.
  const Case cases[] = {
      {"an instrument named by a note", song("pulse1", ",\"instruments\":[" + echo + "]", 60, ",\"instrument\":1"),
       ChannelKind::pulse1,
       [](const Channel& c) {
         // A failed ASSERT leaves only this lambda, which is enough to keep the indexing below off
         // an empty list.
         ASSERT_EQ(c.instruments.size(), 1u);
         EXPECT_EQ(c.instruments[0].name, "ECHO");
         EXPECT_EQ(c.instruments[0].duty, Duty::d125);
         EXPECT_EQ(c.instruments[0].envelope, (EnvelopeShape{0.01, 0.2, 0.3, 0.4}));
         EXPECT_EQ(c.pattern(0).notes.at(0).instrument, 1);
       }},
      {"an index naming none is the channel's own",
       song("pulse2", ",\"instruments\":[" + echo + "]", 60, ",\"instrument\":2"), ChannelKind::pulse2,
       [](const Channel& c) { EXPECT_EQ(c.pattern(0).notes.at(0).instrument, 0); }},
      {"a negative index is the channel's own", song("pulse1", "", 60, ",\"instrument\":-3"), ChannelKind::pulse1,
       [](const Channel& c) { EXPECT_EQ(c.pattern(0).notes.at(0).instrument, 0); }},
      {"past fourteen are left out", song("pulse1", ",\"instruments\":[" + repeated("{}", 20) + "]"),
       ChannelKind::pulse1, [](const Channel& c) { EXPECT_EQ(c.instruments.size(), Instrument::maxFurther); }},
      {"values are brought into range",
       song("wave", ",\"instruments\":[{\"name\":\"" + longName + R"(","envelope":{"attack":-1,"sustain":7},"waveTable":[)" +
                        repeated("99", 32) + "]}]"),
       ChannelKind::wave,
       [](const Channel& c) {
         ASSERT_EQ(c.instruments.size(), 1u);
         EXPECT_EQ(c.instruments[0].name.size(), Pattern::maxNameLength);
         EXPECT_EQ(c.instruments[0].envelope.attack, EnvelopeShape::attackRange.low);
         EXPECT_EQ(c.instruments[0].envelope.sustain, 1);
         EXPECT_EQ(c.instruments[0].waveTable->front(), waveLevelMax);
       }},
      {"a noise pitch past the set's last row plays the last",
       song("noise", R"(,"drums":[{"name":"CLAP","width":7,"clock":1e9},{"name":"TOM","length":0.1}])", 3),
       ChannelKind::noise,
       [](const Channel& c) {
         ASSERT_EQ(c.drums.size(), 2u);
         EXPECT_TRUE(c.drums[0].shortWidth);
         EXPECT_EQ(c.drums[0].clock, DrumSound::clockRange.high);
         EXPECT_EQ(c.drums[1].length, 0.1);
         EXPECT_EQ(c.pattern(0).notes.at(0).pitch, 1);
       }},
      {"past fifteen drums are left out", song("noise", ",\"drums\":[" + repeated("{}", 20) + "]", 0),
       ChannelKind::noise, [](const Channel& c) { EXPECT_EQ(c.drums.size(), DrumSound::maxRows); }},
      {"the noise channel's note names no instrument", song("noise", "", 2, ",\"instrument\":1"), ChannelKind::noise,
       [](const Channel& c) { EXPECT_EQ(c.pattern(0).notes.at(0).instrument, 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = project_store::decode(c.json);
    ASSERT_TRUE(result.ok()) << result.error();
    // `kind` has to name the channel the JSON fills; any other would hand the check a default
    // channel.
    c.check(channelOf(result.value(), c.kind));
  }
}

TEST(InstrumentsDocument, WrongKindsAreUnreadableWithTheOffendingKey) {
  // A duty of 9 or a width of 9 is refused, where an attack or clock out of range is clamped: a
  // choice from a fixed set has no nearest value. Messages for instruments and drums put their
  // path after "channels[0]: " and do not say what was found, unlike the one for a note's own
  // instrument key.
  const struct {
    std::string json;
    const char* error;
  } cases[] = {
      {song("pulse1", R"(,"instruments":"lead")"), "channels[0]: instruments: expected an array"},
      {song("pulse1", R"(,"instruments":[3])"), "channels[0]: instruments[0]: expected an object"},
      {song("pulse1", R"(,"instruments":[{"duty":"wide"}])"), "channels[0]: instruments[0].duty: expected an integer"},
      {song("pulse1", R"(,"instruments":[{"duty":9}])"), "channels[0]: instruments[0].duty: 9 is not a duty"},
      {song("wave", R"(,"instruments":[{"wave":"square"}])"),
       "channels[0]: instruments[0].wave: \"square\" is not a wave preset"},
      {song("wave", R"(,"instruments":[{"waveTable":[1,2]}])"),
       "channels[0]: instruments[0].waveTable: expected 32 integers"},
      {song("pulse1", R"(,"instruments":[{"envelope":{"decay":"long"}}])"),
       "channels[0]: instruments[0].envelope.decay: expected a number"},
      {song("noise", R"(,"drums":[{"width":9}])", 0), "channels[0]: drums[0].width: 9 is not a noise width (7 or 15)"},
      {song("noise", R"(,"drums":[{"clock":"fast"}])", 0), "channels[0]: drums[0].clock: expected a number"},
      {song("pulse1", "", 60, R"(,"instrument":"echo")"),
       "channels[0].notes[0].instrument: expected an integer, found a string"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const auto result = project_store::decode(c.json);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), c.error);
  }
}

Project songWithInstruments() {
  Project p;
  // The quotes in the name come back only if they are escaped on writing.
  p.channels[0].instruments = {Instrument{.name = "ECHO \"2\"", .duty = Duty::d75, .envelope = {0.1, 0.2, 0.5, 1}}};
  // A preset and a drawn table are both set, and to different waves, so each has to be kept by
  // itself.
  p.channels[2].instruments = {Instrument{.name = "BELL", .wave = WavePreset::hollow, .waveTable = presetLevels(WavePreset::soft), .envelope = {}}};
  p.channels[3].drums = {DrumSound{.name = "CLAP", .shortWidth = true, .length = 0.05}, DrumSound{}};
  // One note names the single instrument and the other names none, so the round trip covers a note
  // with the key and one without.
  p.channels[0].notesToEdit(0) = {Note{.pitch = 60, .start = 0, .length = 2, .instrument = 1}, Note{.pitch = 62, .start = 4}};
  p.channels[3].notesToEdit(0) = {Note{.pitch = 1, .start = 0}};
  return p;
}

TEST(InstrumentsDocument, ASongWithThemRoundTripsAsTheSecondVersionInSortedText) {
  const Project p = songWithInstruments();
  const std::string bytes = project_store::encode(p);
  // Printing the parsed text again sorts the keys, so equality shows that encode sorted them
  // already.
  EXPECT_EQ(bytes, nlohmann::json::parse(bytes).dump(2) + "\n");
  const auto back = project_store::decode(bytes);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(back.value().version, 2);
  // The song was built without setting a version; only that field may differ after reading.
  Project expected = p;
  expected.version = 2;
  EXPECT_EQ(back.value(), expected);
}

// Each of them alone makes the second version; the default drums written out
// in full are as good as none.
TEST(InstrumentsDocument, TheVersionIsTheSecondOnlyWhenTheSongUsesThem) {
  // What counts is whether something is there, not whether it differs from a default: resize(1)
  // adds one untouched instrument and already needs version 2. Drums are compared as a set, so one
  // default drum differs from the default set and needs it too.
  const struct {
    const char* name;
    std::function<void(Project&)> change;
    int64_t version;
  } cases[] = {
      {"none", [](Project&) {}, 1},
      {"a further instrument", [](Project& p) { p.channels[1].instruments.resize(1); }, 2},
      {"drums of its own", [](Project& p) { p.channels[3].drums = {DrumSound{}}; }, 2},
      {"the default drums set out", [](Project& p) { p.channels[3].drums = DrumSound::defaultSet(); }, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Project p;
    c.change(p);
    const auto back = project_store::decode(project_store::encode(p));
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.value().version, c.version);
    // Looks at the written text as well, because the decoder can correct a version on reading and
    // so hide a wrong one.
    EXPECT_EQ(nlohmann::json::parse(project_store::encode(p))["version"], c.version);
  }
}

}  // namespace
}  // namespace varkoon
