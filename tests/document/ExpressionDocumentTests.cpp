/*
 * Checks how note effects, envelopes and drawn waves pass between JSON text and a Project. Small
 * documents are built from string pieces and decoded, to see values clamped, dropped or refused
 * with a message that names the key. Projects built in memory go the other way, through encode and
 * back, to see that nothing is lost and that the written version is the lowest one that holds the
 * song. The tests share no state; expressive() gives two of them the same song.
 */
#include "document/ExpressionDocument.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "document/ProjectStore.hpp"

namespace varkoon {
namespace {

Result<Project> decode(const std::string& json) { return project_store::decode(json); }

// Both key arguments are spliced in straight after another member, so each must be empty or begin
// with a comma.
std::string song(const std::string& kind, const std::string& channelKeys, const std::string& noteKeys) {
  return R"({"channels":[{"kind":")" + kind + "\"" + channelKeys + R"(,"notes":[{"pitch":60,"start":0,"length":4)" +
         noteKeys + "}]}]}";
}

// The enum's value doubles as the channel's position, whatever order the document listed the
// channels in.
const Channel& channelOf(const Project& p, ChannelKind kind) { return p.channels[static_cast<size_t>(kind)]; }

TEST(ExpressionDocument, NoteEffectsAreReadAndBroughtIntoRange) {
  struct Case {
    const char* kind;
    std::string keys;
    std::optional<int64_t> slide;
    int64_t vibrato;
    std::array<int64_t, 2> arp;
  };
  // A slide is held to 36..96 (500 gives 96, -4 gives 36), vibrato to 0..3 and each arpeggio step
  // to 0..12, so [-3,13] reads as {0,12}. A null reads like a missing key. The twenty-digit slide
  // does not fit 64 bits, yet it clamps to 96 instead of failing or wrapping round.
  const Case cases[] = {
      {"pulse1", "", std::nullopt, 0, {0, 0}},
      {"pulse1", R"(,"slide":67,"vibrato":2,"arp":[4,7])", 67, 2, {4, 7}},
      {"wave", R"(,"slide":500,"vibrato":9,"arp":[-3,13])", 96, 3, {0, 12}},
      {"pulse2", R"(,"slide":-4,"vibrato":-1)", 36, 0, {0, 0}},
      {"pulse1", R"(,"slide":null,"vibrato":null,"arp":null)", std::nullopt, 0, {0, 0}},
      {"pulse1", R"(,"slide":99999999999999999999)", 96, 0, {0, 0}},
      // The drums have no effects: the keys are read past and dropped.
      {"noise", R"(,"slide":70,"vibrato":2,"arp":[4,7])", std::nullopt, 0, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    // A noise note's pitch is a row of the drum set, so this text is written out with pitch 1
    // instead of the 60 that song() puts in.
    const std::string json = std::string(c.kind) == "noise"
                                 ? R"({"channels":[{"kind":"noise","notes":[{"pitch":1,"start":0,"length":4)" +
                                       c.keys + "}]}]}"
                                 : song(c.kind, "", c.keys);
    const auto result = decode(json);
    ASSERT_TRUE(result.ok()) << result.error();
    const auto kind = *channel_kind::fromRaw(c.kind);
    // Notes given directly on a channel, without a "patterns" list, land in its first pattern.
    const Note& n = channelOf(result.value(), kind).pattern(0).notes.at(0);
    EXPECT_EQ(n.slide, c.slide);
    EXPECT_EQ(n.vibrato, c.vibrato);
    EXPECT_EQ(n.arp, c.arp);
  }
}

TEST(ExpressionDocument, EnvelopeAndDrawnWaveAreReadAndBroughtIntoRange) {
  // Holds 32 levels, the one length accepted. Index 15 is the highest legal level and must
  // survive; index 16 is 99 and comes down to 15; index 17 is -1 and goes up to 0.
  const std::string levels = "[0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,99,-1,0,0,0,0,0,0,0,0,0,0,0,0,0,7]";
  struct Case {
    const char* kind;
    std::string keys;
    EnvelopeShape envelope;
    bool drawn;
  };
  // Envelopes are listed as attack, decay, sustain, release. In the second wave row attack 0 rises
  // to 0.001, decay 99 falls to 5, sustain 1.5 to 1 and release 0 rises to 0.005, while the
  // unknown "shape" is ignored. A member left out is filled in without an error, as where only
  // sustain or only attack is given.
  const Case cases[] = {
      {"pulse1", "", EnvelopeShape::defaultFor(ChannelKind::pulse1), false},
      {"wave", "", EnvelopeShape::defaultFor(ChannelKind::wave), false},
      {"pulse1", R"(,"envelope":{"attack":0.5,"decay":1,"sustain":0.25,"release":2})", {0.5, 1, 0.25, 2}, false},
      {"wave", R"(,"envelope":{"attack":0,"decay":99,"sustain":1.5,"release":0,"shape":"x"})", {0.001, 5, 1, 0.005},
       false},
      {"wave", R"(,"envelope":{"sustain":0},"waveTable":)" + levels, {0.004, 0.35, 0, 0.03}, true},
      {"pulse2", R"(,"envelope":{"attack":1e300})", {2, 0.25, 0.72, 0.03}, false},
      {"pulse1", R"(,"envelope":null,"waveTable":null)", EnvelopeShape::defaultFor(ChannelKind::pulse1), false},
      // Only the wave channel plays a drawn wave; the drums keep their own envelopes.
      {"pulse1", R"(,"waveTable":)" + levels, EnvelopeShape::defaultFor(ChannelKind::pulse1), false},
      {"noise", R"(,"envelope":{"attack":1})", EnvelopeShape::defaultFor(ChannelKind::noise), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    const auto result = decode(R"({"channels":[{"kind":")" + std::string(c.kind) + "\"" + c.keys + "}]}");
    ASSERT_TRUE(result.ok()) << result.error();
    const Channel& channel = channelOf(result.value(), *channel_kind::fromRaw(c.kind));
    EXPECT_EQ(channel.envelope, c.envelope);
    EXPECT_EQ(channel.waveTable.has_value(), c.drawn);
    // A table on any other channel is dropped, and reading through the empty optional would be
    // undefined.
    if (c.drawn) {
      EXPECT_EQ((*channel.waveTable)[15], 15);
      EXPECT_EQ((*channel.waveTable)[16], 15);
      EXPECT_EQ((*channel.waveTable)[17], 0);
    }
  }
}

TEST(ExpressionDocument, WrongKindsAreUnreadableWithTheOffendingKey) {
  // Messages come in two shapes. A value of the wrong type is named by its full path, as in
  // channels[0].notes[0].arp, while a list of the wrong length is reported at the object that
  // holds it, with the key inside the message. A null may stand for the whole arp but not for one
  // of its two steps.
  const std::pair<std::string, std::string> cases[] = {
      {song("pulse1", "", R"(,"slide":"C4")"), "channels[0].notes[0].slide: expected an integer, found a string"},
      {song("pulse1", "", R"(,"vibrato":1.5)"),
       "channels[0].notes[0].vibrato: expected an integer, found a non-integer number"},
      {song("pulse1", "", R"(,"arp":7)"), "channels[0].notes[0].arp: expected an array, found a number"},
      {song("pulse1", "", R"(,"arp":[4,"7"])"), "channels[0].notes[0].arp: expected an integer, found a string"},
      {song("pulse1", "", R"(,"arp":[4,null])"), "channels[0].notes[0].arp: expected an integer, found null"},
      {song("pulse1", "", R"(,"arp":[4,[7]])"), "channels[0].notes[0].arp: expected an integer, found an array"},
      {song("pulse1", "", R"(,"arp":[4])"), "channels[0].notes[0]: arp: expected two integers, found 1"},
      {song("pulse1", R"(,"envelope":[1])", ""), "channels[0].envelope: expected an object, found an array"},
      {song("pulse1", R"(,"envelope":{"decay":"long"})", ""),
       "channels[0].envelope.decay: expected a number, found a string"},
      {song("wave", R"(,"waveTable":[1,2])", ""), "channels[0]: waveTable: expected 32 integers, found 2"},
      {song("wave", R"(,"waveTable":{"0":1})", ""), "channels[0].waveTable: expected an array, found an object"},
  };
  for (const auto& [json, message] : cases) {
    SCOPED_TRACE(json);
    const auto result = decode(json);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), message);
  }
}

// Spreads the features over three channels, so that a mix-up between channels shows as a
// difference. The note is pushed by copy, which lets `n` be changed and used again.
Project expressive() {
  Project p;
  Note n;
  n.pitch = 48;
  n.length = 8;
  n.slide = 55;
  n.vibrato = 3;
  n.arp = {3, 7};
  p.channels[0].notesToEdit(0).push_back(n);
  // The reused note needs an identity of its own: a repeated one is replaced on reading, and the
  // round trip would then compare unequal.
  n.id = Uuid::random();
  n.slide.reset();
  n.arp = {12, 0};
  p.channels[2].notesToEdit(0).push_back(n);
  // 0.3333333333333333 has no exact binary form, so it comes back equal only when enough digits
  // are written; the other three values are exact.
  p.channels[1].envelope = {0.5, 0.125, 0.3333333333333333, 1.75};
  p.channels[2].waveTable = presetLevels(WavePreset::hollow);
  (*p.channels[2].waveTable)[0] = 15;
  return p;
}

TEST(ExpressionDocument, EveryKeyRoundTripsInSortedPrettyPrintedText) {
  const Project p = expressive();
  const std::string bytes = project_store::encode(p);
  // The JSON library keeps object keys sorted, so printing the parsed text again gives the same
  // bytes only if encode sorted and indented them alike. The final newline is encode's own
  // addition.
  EXPECT_EQ(bytes, nlohmann::json::parse(bytes).dump(2) + "\n");
  const auto back = decode(bytes);
  ASSERT_TRUE(back.ok()) << back.error();
  Project expected = p;
  expected.version = Project::newestVersion;  // what the first version cannot hold reads as the second
  EXPECT_EQ(back.value(), expected);
  EXPECT_TRUE(usesExpression(p));
}

// A song of one pattern is written as the first version only when that
// version holds all of it; any effect, envelope or drawn wave needs the second.
TEST(ExpressionDocument, ASongWithAnyOfItIsWrittenAsTheSecondVersion) {
  // Each change is made alone to a song that otherwise fits the first version, so a feature the
  // version check overlooks fails under its own name.
  const struct {
    const char* name;
    std::function<void(Project&)> change;
    int64_t version;
  } cases[] = {
      {"plain", [](Project&) {}, 1},
      {"a slide", [](Project& p) { p.channels[0].notesToEdit(0)[0].slide = 50; }, 2},
      {"vibrato", [](Project& p) { p.channels[0].notesToEdit(0)[0].vibrato = 1; }, 2},
      {"an arpeggio", [](Project& p) { p.channels[0].notesToEdit(0)[0].arp = {0, 4}; }, 2},
      {"an envelope", [](Project& p) { p.channels[1].envelope.sustain = 0; }, 2},
      {"a drawn wave", [](Project& p) { p.channels[2].waveTable = presetLevels(WavePreset::soft); }, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Project p;
    p.channels[0].notesToEdit(0).push_back(Note{});
    c.change(p);
    const std::string bytes = project_store::encode(p);
    const auto json = nlohmann::json::parse(bytes);
    EXPECT_EQ(json.at("version"), c.version);
    // The first version has no "order" key, so its presence must agree with the version number.
    EXPECT_EQ(json.contains("order"), c.version == 2);
    const auto back = decode(bytes);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back.value().version, c.version);
    // Reading and writing again must neither raise nor lower the version, nor move a byte.
    EXPECT_EQ(project_store::encode(back.value()), bytes);
  }
}

// Each key is written only when it differs from its default, so a song that
// uses none of this keeps the bytes it always had.
TEST(ExpressionDocument, DefaultsAreNotWrittenAndOldDocumentsKeepTheirBytes) {
  // Starts from a song that uses everything and takes each feature back, which shows that the
  // choice follows the present values.
  Project p = expressive();
  for (auto& channel : p.channels) {
    channel.envelope = EnvelopeShape::defaultFor(channel.kind);
    channel.waveTable.reset();
    for (auto& n : channel.notesToEdit(0)) n.slide.reset(), n.vibrato = 0, n.arp = {0, 0};
  }
  EXPECT_FALSE(usesExpression(p));
  const std::string bytes = project_store::encode(p);
  for (const char* key : {"arp", "slide", "vibrato", "envelope", "waveTable", "attack"})
    EXPECT_EQ(bytes.find(key), std::string::npos) << key;

  // Binary mode and copying the whole stream buffer keep every byte, line ends included, for the
  // exact comparison below.
  std::ifstream in(std::string(VARKOON_SOURCE_DIR) + "/packaging/screenshot/demo.varkoon", std::ios::binary);
  std::stringstream fixture;
  fixture << in.rdbuf();
  const auto demo = decode(fixture.str());
  ASSERT_TRUE(demo.ok());
  EXPECT_FALSE(usesExpression(demo.value()));
  EXPECT_EQ(project_store::encode(demo.value()), fixture.str());
}

TEST(ExpressionDocument, PresetsAreDistinctAndWithinRange) {
  for (const auto kind : {ChannelKind::pulse1, ChannelKind::wave})
    for (const auto preset : envelope_preset::allCases) {
      // A preset that clamped() leaves alone is within range. If two presets had the same shape,
      // matching() could return only one of them and the other would fail here.
      const EnvelopeShape s = envelope_preset::shape(preset, kind);
      EXPECT_EQ(s.clamped(), s);
      EXPECT_EQ(envelope_preset::matching(s, kind), preset);
    }
}

}  // namespace
}  // namespace varkoon
