/*
 * Checks the song document in both directions, and where the autosave lies. The decode tests pass
 * JSON text through project_store::decode and look at the resulting Project: values out of range
 * are corrected, missing ones defaulted, and malformed documents refused with a message naming the
 * key. The encode tests build songs, write them, and compare bytes or read them back, so together
 * they hold that what is written is read again unchanged. The autosave tests change environment
 * variables, which belong to the whole process, and their fixture puts these back after each test.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "files/FileRead.hpp"
#include "document/ProjectStore.hpp"
#include "support/TempDir.hpp"

namespace varkoon {
namespace {

// Uses EXPECT because ASSERT cannot leave a function that returns a value. After a failure the
// caller gets a default song, so its own checks go on without reading a result that is not there.
Project decodeOk(const std::string& json) {
  const auto result = project_store::decode(json);
  EXPECT_TRUE(result.ok()) << json << " → " << (result.ok() ? "" : result.error());
  return result.ok() ? result.value() : Project{};
}

// `extra` is the whole body of the one note, so it starts without a comma.
std::string noteJson(const std::string& extra) {
  return R"({"channels":[{"kind":"pulse1","notes":[{)" + extra + "}]}]}";
}

// No key is required at the top level.
TEST(ProjectStoreDecode, EmptyObjectIsTheDefaultSong) { EXPECT_EQ(decodeOk("{}"), Project{}); }

TEST(ProjectStoreDecode, SongValuesAreCorrectedOrDefaulted) {
  struct Case {
    const char* json;
    int64_t tempo, bars;
    GridDivision grid;
    bool loop;
    int64_t version;
  };
  // Tempo is held to 40..300 and 3 bars become 4. A number too wide for 64 bits is clamped by its
  // sign: 18446744073709551615 must give 300, whereas wrapped into a signed integer it would be -1
  // and give 40. A version of 2 reads as 1 when nothing in the song needs the second. The last two
  // rows begin with a UTF-8 byte order mark, which is skipped at the very start, also with a space
  // after it.
  const Case cases[] = {
      {R"({"tempo":20})", 40, 4, GridDivision::sixteenth, true, 1},
      {R"({"tempo":1000})", 300, 4, GridDivision::sixteenth, true, 1},
      {R"({"tempo":-99999999999999999})", 40, 4, GridDivision::sixteenth, true, 1},
      {R"({"tempo":18446744073709551615})", 300, 4, GridDivision::sixteenth, true, 1},
      {R"({"bars":3})", 120, 4, GridDivision::sixteenth, true, 1},
      {R"({"bars":16})", 120, 16, GridDivision::sixteenth, true, 1},
      {R"({"grid":null,"tempo":null,"loop":null})", 120, 4, GridDivision::sixteenth, true, 1},
      {R"({"grid":4,"loop":false,"version":2})", 120, 4, GridDivision::quarter, false, 1},
      {R"({"unknown":{"deep":[1,2]},"grid":2})", 120, 4, GridDivision::eighth, true, 1},
      {R"({"tempo":18446744073709551616})", 300, 4, GridDivision::sixteenth, true, 1},
      {R"({"tempo":-9223372036854775809})", 40, 4, GridDivision::sixteenth, true, 1},
      {R"({"tempo":123456789012345678901234567890123456789012345678901234567890})", 300, 4, GridDivision::sixteenth,
       true, 1},
      {R"({"version":-18446744073709551616})", 120, 4, GridDivision::sixteenth, true, 1},
      {"\xEF\xBB\xBF{\"tempo\":99}", 99, 4, GridDivision::sixteenth, true, 1},
      {"\xEF\xBB\xBF {\"tempo\":99}", 99, 4, GridDivision::sixteenth, true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const Project p = decodeOk(c.json);
    EXPECT_EQ(p.tempo, c.tempo);
    EXPECT_EQ(p.bars, c.bars);
    EXPECT_EQ(p.grid, c.grid);
    EXPECT_EQ(p.loop, c.loop);
    EXPECT_EQ(p.version, c.version);
  }
}

// A version below the first names none this program wrote: the song reads,
// and is written back, as the version it needs.
TEST(ProjectStoreDecode, AVersionBelowTheFirstReadsAsTheVersionTheSongNeeds) {
  const std::string slide = R"({"kind":"pulse1","notes":[{"pitch":60,"start":0,"length":1,"slide":62}]})";
  // A slide, a second pattern and an order of two slots each need version 2 and get it in spite of
  // the 0 or -7 in the text; the two songs with none of these read as 1.
  const struct {
    std::string json;
    int64_t version;
  } cases[] = {
      {R"({"version":0})", 1},
      {R"({"version":-7,"tempo":99})", 1},
      {R"({"channels":[)" + slide + R"(],"version":0})", 2},
      {R"({"channels":[{"kind":"wave","patterns":[{},{}]}],"version":-7})", 2},
      {R"({"loopStart":0,"order":[[0,0,0,0],[0,0,0,0]],"version":0})", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const Project p = decodeOk(c.json);
    EXPECT_EQ(p.version, c.version);
    // The corrected number must reach the file too, or the next reader would have to repair it
    // again.
    EXPECT_EQ(nlohmann::json::parse(project_store::encode(p)).at("version"), c.version);
  }
}

// Names hold 1 to 32 bytes: an empty one reads as the default name of the
// pattern's place, as a missing one does.
TEST(ProjectStoreDecode, AnEmptyPatternNameReadsAsTheDefaultName) {
  // The default name follows the place in the list, so the empty third name becomes "C", not "B".
  // One pattern with the default name still fits the first version; three patterns do not.
  const struct {
    std::string patterns;
    std::vector<std::string> names;
    int64_t version;
  } cases[] = {
      {R"([{"name":""}])", {"A"}, 1},
      {R"([{"name":""},{"name":"Verse"},{"name":""}])", {"A", "Verse", "C"}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.patterns);
    const Project p = decodeOk(R"({"channels":[{"kind":"pulse2","patterns":)" + c.patterns + "}]}");
    // Names are gathered into a list first, so that one comparison covers both their number and
    // their text.
    std::vector<std::string> names;
    for (const auto& pattern : p.channels[1].patterns) names.push_back(pattern->name);
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(p.version, c.version);
    EXPECT_EQ(decodeOk(project_store::encode(p)), p) << "written back as read";
  }
}

TEST(ProjectStoreDecode, ChannelsAreRebuiltInFixedOrder) {
  // Only noise is present, so the other three come from their defaults. Its volume of 40 is cut to
  // 15.
  const Project onlyNoise = decodeOk(R"({"channels":[{"kind":"noise","volume":40,"muted":true}]})");
  EXPECT_EQ(onlyNoise.channels[0], Channel::defaultFor(ChannelKind::pulse1));
  EXPECT_EQ(onlyNoise.channels[1], Channel::defaultFor(ChannelKind::pulse2));
  EXPECT_EQ(onlyNoise.channels[2], Channel::defaultFor(ChannelKind::wave));
  EXPECT_EQ(onlyNoise.channels[3].kind, ChannelKind::noise);
  EXPECT_EQ(onlyNoise.channels[3].volume, 15);
  EXPECT_TRUE(onlyNoise.channels[3].muted);

  // The list starts with wave and names pulse1 twice, so neither the order nor the count of
  // entries can decide a channel's place.
  const Project twice = decodeOk(
      R"({"channels":[{"kind":"wave","wave":"soft"},{"kind":"pulse1","volume":-3},{"kind":"pulse1","volume":5}]})");
  ASSERT_EQ(twice.channels.size(), 4u);
  EXPECT_EQ(twice.channels[0].volume, 0);  // the first pulse1 wins
  EXPECT_EQ(twice.channels[2].wave, WavePreset::soft);

  // A present pulse2 without "duty" gets 50%, an absent one its default 25%;
  // a present noise channel without "volume" gets 11, an absent one 13.
  const Project bare = decodeOk(R"({"channels":[{"kind":"pulse2"},{"kind":"noise"}]})");
  EXPECT_EQ(bare.channels[1].duty, Duty::d50);
  EXPECT_EQ(bare.channels[3].volume, 11);
  EXPECT_EQ(decodeOk("{}").channels[1].duty, Duty::d25);
  EXPECT_EQ(decodeOk("{}").channels[3].volume, 13);
}

TEST(ProjectStoreDecode, NotesAreReadAndClamped) {
  // Length 0 is raised to 1, but a velocity of 99 is kept as written.
  const Project p = decodeOk(noteJson(R"("pitch":60,"start":3,"length":0,"velocity":99)"));
  ASSERT_EQ(p.channels[0].pattern(0).notes.size(), 1u);
  EXPECT_EQ(p.channels[0].pattern(0).notes[0].length, 1);
  EXPECT_EQ(p.channels[0].pattern(0).notes[0].velocity, 99);

  // The default 4 bars hold 64 steps, so a start of 70 lies past the end and the note is dropped;
  // the twenty-digit start goes the same way. A start far below zero is moved to 0 instead, and
  // the huge length is then cut to the 64 steps there are.
  EXPECT_TRUE(decodeOk(noteJson(R"("pitch":60,"start":70,"length":1)")).channels[0].pattern(0).notes.empty());
  EXPECT_TRUE(decodeOk(noteJson(R"("pitch":60,"start":99999999999999999999,"length":1)")).channels[0].pattern(0).notes.empty());
  const Project huge = decodeOk(noteJson(R"("pitch":60,"start":-99999999999999999999,"length":99999999999999999999)"));
  ASSERT_EQ(huge.channels[0].pattern(0).notes.size(), 1u);
  EXPECT_EQ(huge.channels[0].pattern(0).notes[0].start, 0);
  EXPECT_EQ(huge.channels[0].pattern(0).notes[0].length, 64);

  // Identities are read in lower case and printed in upper case. The missing velocity becomes 15.
  const Project withId = decodeOk(noteJson(R"("id":"e621e1f8-c36c-495a-93fc-0c247a3e6e5f","pitch":60,"start":0,"length":1)"));
  EXPECT_EQ(withId.channels[0].pattern(0).notes[0].id.toString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  EXPECT_EQ(withId.channels[0].pattern(0).notes[0].velocity, 15);

  // The same text decoded twice gives two identities, so a missing one is made fresh on each read
  // and not derived from the note.
  const std::string noId = noteJson(R"("pitch":60,"start":0,"length":1)");
  EXPECT_NE(decodeOk(noId).channels[0].pattern(0).notes[0].id, decodeOk(noId).channels[0].pattern(0).notes[0].id);
}

// Whatever the reader accepts, its written form is read again: a song at the
// note limit, with the widest values a note can keep, stays within the size
// a read takes, and one note more is refused.
TEST(ProjectStoreDecode, ASongAtTheNoteLimitIsWrittenAndReadBack) {
  Project full;
  // 16 bars give 256 steps, which the starts below run through again and again.
  full.bars = 16;
  // The notes are dealt to the four channels in turn. With 32768 notes each channel gets 8192 on
  // 64 different starts, so 128 notes share each start, and all must be kept. The lowest 64-bit
  // integer is the longest a velocity can be in text, 20 characters with its sign.
  for (size_t i = 0; i < Project::noteLimit; ++i) {
    Channel& channel = full.channels[i % full.channels.size()];
    channel.notesToEdit(0).push_back(Note{.pitch = channel.kind == ChannelKind::noise ? 3 : 60,
                                 .start = static_cast<int64_t>(i % 256),
                                 .length = 1,
                                 .velocity = std::numeric_limits<int64_t>::min()});
  }
  const std::string bytes = project_store::encode(full);
  // A longer file would be turned away by its size before any note was counted.
  EXPECT_LT(bytes.size(), maxReadSize);
  const auto read = project_store::decode(bytes);
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(read.value(), full);

  // encode writes the surplus note without complaint; the limit is enforced on reading.
  full.channels[0].notesToEdit(0).push_back(Note{.pitch = 60, .start = 0, .length = 1});
  const auto over = project_store::decode(project_store::encode(full));
  ASSERT_FALSE(over.ok());
  EXPECT_NE(over.error().find("more than 32768 notes"), std::string::npos) << over.error();
}

TEST(ProjectStoreDecode, WrongDocumentsFailWithTheOffendingKey) {
  // `description` is the beginning of the expected message, not all of it.
  struct Case {
    std::string json;
    std::string description;
  };
  const Case cases[] = {
      {R"({"grid":3})", "grid: 3 is not a grid division"},
      {R"({"tempo":"120"})", "tempo: expected an integer, found a string"},
      {R"({"tempo":120.5})", "tempo: expected an integer, found a non-integer number"},
      {R"({"tempo":1e400})", "tempo: expected an integer, found a non-integer number"},
      {R"({"tempo":-1.5e999})", "tempo: expected an integer, found a non-integer number"},
      {R"({"tempo":)" + std::string(400, '9') + "}",
       "tempo: " + std::string(40, '9') + "… is too large a number to read"},
      {R"({"unknown":1e400})", "unknown: 1e400 is too large a number to read"},
      {R"({"channels":[1e400]})", "channels[0]: expected an object, found a non-integer number"},
      {R"({"grid":18446744073709551615})", "grid: 18446744073709551615 is not a grid division"},
      {R"({"grid":-18446744073709551616})", "grid: -18446744073709551616 is not a grid division"},
      {R"({"loop":18446744073709551616})", "loop: expected true or false, found a number"},
      {R"({"channels":[{"kind":"\u001b]0;owned\u0007\u009b2J"}]})",
       R"(channels[0].kind: "\u001b]0;owned\u0007\u009b2J" is not a channel kind)"},
      {R"({"\u001b[2J":1e400})", R"(\u001b[2J: 1e400 is too large a number to read)"},
      {"{\"a\":\"x\xc2\x9b", "not a valid JSON document (parse error at line 1, column 10: syntax error while parsing "
                            "value - invalid string: missing closing quote; last read: '\"x\\u009b'"},
      {R"({"bars":true})", "bars: expected an integer, found a boolean"},
      {R"({"loop":1})", "loop: expected true or false, found a number"},
      {R"({"channels":{}})", "channels: expected an array, found an object"},
      {R"({"channels":[7]})", "channels[0]: expected an object, found a number"},
      {R"({"channels":[{"volume":3}]})", "channels[0]: \"kind\" is missing"},
      {R"({"channels":[{"kind":null}]})", "channels[0]: \"kind\" is missing"},
      {R"({"channels":[{"kind":"pulse1"},{"kind":"triangle"}]})", "channels[1].kind: \"triangle\" is not a channel kind"},
      {R"({"channels":[{"kind":"pulse1","duty":4}]})", "channels[0].duty: 4 is not a duty"},
      {R"({"channels":[{"kind":"wave","wave":"square"}]})", "channels[0].wave: \"square\" is not a wave preset"},
      {noteJson(R"("start":0,"length":1)"), "channels[0].notes[0]: \"pitch\" is missing"},
      {noteJson(R"("pitch":60,"length":1)"), "channels[0].notes[0]: \"start\" is missing"},
      {noteJson(R"("pitch":60,"start":1)"), "channels[0].notes[0]: \"length\" is missing"},
      {noteJson(R"("id":"nope","pitch":60,"start":0,"length":1)"), "channels[0].notes[0].id: \"nope\" is not a note identity"},
      {noteJson(R"("id":7,"pitch":60,"start":0,"length":1)"), "channels[0].notes[0].id: expected a string, found a number"},
      {"[]", "the document is not a JSON object"},
      {"", "not a valid JSON document"},
      {"{\"a\":\"\xff\"}", "not a valid JSON document"},
      {"{,}", "not a valid JSON document"},
      {" \xEF\xBB\xBF{}", "not a valid JSON document"},
      {"{\"tempo\":1,\xEF\xBB\xBF\"bars\":2}", "not a valid JSON document"},
      {std::string("{}\0{garbage", 11), "not a valid JSON document (a NUL byte at line 1, column 3)"},
      {std::string("{\"tempo\":\n  120}\0", 17), "not a valid JSON document (a NUL byte at line 2, column 7)"},
      {"{} {}", "not a valid JSON document"},
      {R"({"tempo":1 2})", "not a valid JSON document"},
      {R"({"loop":tru e})", "not a valid JSON document"},
      {"{\"tempo\":\n  1 2}", "not a valid JSON document (parse error at line 2, column 5: syntax error while parsing object"},
      {R"({"order":{}})", "order: expected an array, found an object"},
      {R"({"order":[[0],7]})", "order[1]: expected an array, found a number"},
      {R"({"order":[[0,"A"]]})", "order[0][1]: expected an integer or null, found a string"},
      {R"({"order":[[[0]]]})", "order[0][0]: expected an integer or null, found an array"},
      {R"({"loopStart":true})", "loopStart: expected an integer, found a boolean"},
      {R"({"channels":[{"kind":"pulse1","patterns":{}}]})", "channels[0].patterns: expected an array, found an object"},
      {R"({"channels":[{"kind":"pulse1","patterns":[{},3]}]})", "channels[0].patterns[1]: expected an object, found a number"},
      {R"({"channels":[{"kind":"pulse1","patterns":[{"name":1}]}]})", "channels[0].patterns[0].name: expected a string, found a number"},
      {R"({"channels":[{"kind":"pulse1","patterns":[{},{"notes":[{"pitch":60}]}]}]})",
       "channels[0].patterns[1].notes[0]: \"start\" is missing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const auto result = project_store::decode(c.json);
    ASSERT_FALSE(result.ok());
    // Comparing only the beginning lets the JSON library's own wording follow without being pinned
    // here.
    EXPECT_EQ(result.error().substr(0, c.description.size()), c.description) << result.error();
  }
}

// Two channels of patterns in a song of three slots.
std::string songJson(const std::string& order, const std::string& rest = "") {
  // Pulse 1 has patterns 0 to 2, the middle one without a name and the last without notes; noise
  // has pattern 0. Pulse 2 and wave are absent and get one default pattern each. `order` is placed
  // as raw JSON and `rest` must be empty or begin with a comma.
  return R"({"channels":[{"kind":"pulse1","patterns":[{"name":"Intro","notes":[{"pitch":60,"start":0,"length":1}]},)"
         R"({"notes":[{"pitch":62,"start":3,"length":1}]},{"name":"Drop"}]},)"
         R"({"kind":"noise","patterns":[{"name":"Beat","notes":[{"pitch":1,"start":0,"length":1}]}]}],"order":)" +
         order + rest + "}";
}

TEST(ProjectStoreDecode, SongsAreBroughtIntoTheLimits) {
  using Cells = std::array<std::optional<int64_t>, 4>;
  constexpr std::nullopt_t none = std::nullopt;
  struct Case {
    std::string json;
    std::vector<Cells> order;
    int64_t loopStart;
  };
  // A cell naming no pattern becomes empty: in [3,1,-1,0] pulse 1 has no pattern 3, pulse 2 no
  // pattern 1 and -1 is none at all, so only noise plays. Short rows are filled up with empty
  // cells and long ones cut to four. An empty or null order gives one slot of first patterns. The
  // loop start is held within the slots: with two of them 7 becomes 1 and -7 becomes 0.
  const Case cases[] = {
      {songJson("[[0,0,0,0],[1,null,0,0],[2,0,0,0]]", R"(,"loopStart":1)"),
       {{0, 0, 0, 0}, {1, none, 0, 0}, {2, 0, 0, 0}}, 1},
      {songJson("[[3,1,-1,0]]"), {{none, none, none, 0}}, 0},
      {songJson("[[99999999999999999999,0,0,0,5,6]]"), {{none, 0, 0, 0}}, 0},
      {songJson("[[1],[]]"), {{1, none, none, none}, {none, none, none, none}}, 0},
      {songJson("[]"), {{0, 0, 0, 0}}, 0},
      {songJson("null", R"(,"loopStart":3)"), {{0, 0, 0, 0}}, 0},
      {songJson("[[0,0,0,0],[1,0,0,0]]", R"(,"loopStart":7)"), {{0, 0, 0, 0}, {1, 0, 0, 0}}, 1},
      {songJson("[[0,0,0,0],[1,0,0,0]]", R"(,"loopStart":-7)"), {{0, 0, 0, 0}, {1, 0, 0, 0}}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const Project p = decodeOk(c.json);
    std::vector<Cells> order;
    for (const Slot& slot : p.order) order.push_back(slot.cells);
    EXPECT_EQ(order, c.order);
    EXPECT_EQ(p.loopStart, c.loopStart);
  }
  // One slot is enough here, since patterns are kept even when no slot plays them.
  const Project p = decodeOk(songJson("[[0,0,0,0]]"));
  ASSERT_EQ(p.channels[0].patterns.size(), 3u);
  EXPECT_EQ(p.channels[0].pattern(0).name, "Intro");
  EXPECT_EQ(p.channels[0].pattern(1).name, "B") << "a missing name is the default one";
  EXPECT_EQ(p.channels[0].pattern(1).notes[0].start, 3);
  EXPECT_TRUE(p.channels[0].pattern(2).notes.empty());
  EXPECT_EQ(p.channels[1].patterns.size(), 1u) << "a channel with no patterns key has its default one";
  EXPECT_EQ(p.version, 2);
}

TEST(ProjectStoreDecode, LongSongsAndLongNamesAreCut) {
  // Builds 300 slots. At the default 4 bars 256 remain, at 16 bars only 64; both come to 1024
  // bars.
  std::string slots = "[[0,0,0,0]";
  for (int i = 1; i < 300; ++i) slots += ",[0,0,0,0]";
  slots += "]";
  EXPECT_EQ(decodeOk(R"({"order":)" + slots + "}").order.size(), 256u);
  EXPECT_EQ(decodeOk(R"({"bars":16,"order":)" + slots + "}").order.size(), 64u) << "1024 bars in all";

  std::string patterns = "[{}";
  for (int i = 1; i < 300; ++i) patterns += ",{}";
  patterns += "]";
  // 255 is the last index kept and 256 the first one dropped, so the two slots sit on either side
  // of the limit.
  const Project many = decodeOk(R"({"channels":[{"kind":"wave","patterns":)" + patterns +
                                R"(}],"order":[[0,0,255,0],[0,0,256,0]]})");
  EXPECT_EQ(many.channels[2].patterns.size(), 256u);
  EXPECT_EQ(many.order[1].cells[2], std::nullopt) << "the index of a dropped pattern names none";

  // The é takes two bytes in UTF-8, at positions 32 and 33. A cut at exactly 32 bytes would split
  // it, so the name ends before it, at 31.
  const std::string name = std::string(31, 'x') + "é" + "tail";
  const Project named = decodeOk(R"({"channels":[{"kind":"wave","patterns":[{"name":")" + name + R"("},{}]}]})");
  EXPECT_EQ(named.channels[2].pattern(0).name, std::string(31, 'x')) << "never half a character";
}

TEST(ProjectStoreDecode, ANewerVersionIsRefusedWhateverElseItHolds) {
  // The version is judged before the rest: these documents hold notes, channels or a tempo that
  // would fail by themselves, some of them ahead of the version key. A version too wide for 64
  // bits counts as newer as well.
  const std::string cases[] = {
      R"({"version":3})",
      R"({"channels":[{"kind":"pulse1","notes":"in a new form"}],"version":3})",
      R"({"channels":"anything","version":18446744073709551616})",
      R"({"bars":2,"version":40,"tempo":)" + std::string(400, '9') + "}",
  };
  for (const auto& json : cases) {
    SCOPED_TRACE(json);
    const auto result = project_store::decode(json);
    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.error().find("written by a newer version of Varkoon"), std::string::npos) << result.error();
  }
  EXPECT_TRUE(project_store::decode(R"({"nested":{"version":3},"version":2})").ok()) << "only the root's version counts";
}

TEST(ProjectStoreDecode, NoteIdentitiesAreUniqueWithinAPattern) {
  // The same identity appears three times, twice in the first pattern and once in the second.
  const std::string id = R"("id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","start":0,"length":1)";
  const Project p = decodeOk(R"({"channels":[{"kind":"pulse1","patterns":[{"notes":[{"pitch":60,)" + id +
                             R"(},{"pitch":61,)" + id + R"(}]},{"notes":[{"pitch":62,)" + id +
                             R"(}]}]}],"order":[[0,0,0,0],[1,0,0,0]]})");
  const auto& first = p.channels[0].pattern(0).notes;
  EXPECT_NE(first[0].id, first[1].id);
  EXPECT_EQ(p.channels[0].pattern(1).notes[0].id, first[0].id) << "another pattern may hold the same identity";
}

TEST(ProjectStoreDecode, ARepeatedNoteIdentityIsReplacedByAFreshOne) {
  const std::string id = R"("id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F")";
  // Here the third use lies in the first pattern of another channel, and it is replaced as well.
  // That differs from a further pattern of the same channel, which keeps it in the test before.
  // The first note in the document keeps the identity it came with.
  const Project p = decodeOk(R"({"channels":[{"kind":"pulse1","notes":[{)" + id +
                             R"(,"pitch":60,"start":0,"length":1},{)" + id +
                             R"(,"pitch":62,"start":1,"length":1}]},{"kind":"noise","notes":[{)" + id +
                             R"(,"pitch":1,"start":2,"length":1}]}]})");
  ASSERT_EQ(p.channels[0].pattern(0).notes.size(), 2u);
  ASSERT_EQ(p.channels[3].pattern(0).notes.size(), 1u);
  EXPECT_EQ(p.channels[0].pattern(0).notes[0].id.toString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  EXPECT_NE(p.channels[0].pattern(0).notes[1].id, p.channels[0].pattern(0).notes[0].id);
  EXPECT_NE(p.channels[3].pattern(0).notes[0].id, p.channels[0].pattern(0).notes[0].id);
  EXPECT_NE(p.channels[3].pattern(0).notes[0].id, p.channels[0].pattern(0).notes[1].id);
  EXPECT_EQ(p.channels[0].pattern(0).notes[1].pitch, 62);  // only the identity changes
}

TEST(ProjectStoreDecode, SpaceInsideStringsAndBetweenTokensIsKeptApart) {
  // The string under the unknown key holds an escaped quote, closing brackets and a comma, and
  // ends in an escaped backslash. A reader that mistook either escape would end the string in the
  // wrong place and take its contents for structure.
  const Project p = decodeOk("{\"note\" : \"a \\\" } ] , \\\\\" ,\n\t\"tempo\" :\r\n 99 }");
  EXPECT_EQ(p.tempo, 99);
  // Blank lines have to count, or the stray 2 would be reported on an earlier line than the user
  // sees it on.
  const auto failure = project_store::decode("{\n\n  \"tempo\": 1 2}");
  ASSERT_FALSE(failure.ok());
  EXPECT_NE(failure.error().find("line 3"), std::string::npos) << failure.error();
}

TEST(ProjectStoreDecode, HostileInputFailsQuicklyWithAShortMessage) {
  // A million open brackets would exhaust the stack of a reader that recursed without a limit, so
  // the depth must be refused before that.
  const std::string deep = "{\"a\":" + std::string(1'000'000, '[') + std::string(1'000'000, ']') + "}";
  auto result = project_store::decode(deep);
  ASSERT_FALSE(result.ok());
  EXPECT_NE(result.error().find("nested"), std::string::npos);

  // The message for an unknown kind quotes the offending text, so 100,000 characters would fill it
  // if the quote were not shortened.
  const std::string longKind = R"({"channels":[{"kind":")" + std::string(100'000, 'x') + R"("}]})";
  result = project_store::decode(longKind);
  ASSERT_FALSE(result.ok());
  EXPECT_LT(result.error().size(), 200u);

  const std::string hugeNumber = R"({"tempo":)" + std::string(400, '9') + "}";
  EXPECT_FALSE(project_store::decode(hugeNumber).ok());
}

// A song that fits the first version while differing from the defaults in many places, so that a
// key forgotten on writing shows in the round trip.
Project denseSong() {
  Project p;
  p.bars = 2;
  p.tempo = 133;
  p.grid = GridDivision::eighth;
  p.loop = false;
  p.channels[1].duty = Duty::d75;
  p.channels[2].wave = WavePreset::hollow;
  p.channels[3].muted = true;
  // `t` runs 0, 3, ... 30 and is always a multiple of 3, so the first copy goes to pulse 1 each
  // time. The last note starts at 30 with length 2 and ends at 32, exactly the end of the two
  // bars, so none is cut on reading.
  for (int64_t t = 0; t < 32; t += 3) {
    Note n;
    n.pitch = 40 + t;
    n.start = t;
    n.length = 2;
    n.velocity = t % 16;
    p.channels[static_cast<size_t>(t % 3)].notesToEdit(0).push_back(n);
    // The copy for the noise channel needs its own identity, as a repeat there would be replaced
    // on reading and the songs would no longer compare equal.
    n.id = Uuid::random();
    // Turns the melodic pitch into a drum row from 0 to 3.
    n.pitch = t % 4;
    p.channels[3].notesToEdit(0).push_back(n);
  }
  return p;
}

// denseSong's first pattern on pulse 1, a second one after it with a name to
// escape, and an empty cell; the loop returns to slot 1.
Project patternSong() {
  Project p = denseSong();
  // Gives pulse 1 its pattern 1, which the next lines fill and rename.
  p.addPattern(0);
  p.channels[0].notesToEdit(1) = {Note{.id = Uuid::random(), .pitch = 50, .start = 1, .length = 3, .velocity = 9}};
  // The pattern is copied, renamed and put in the old one's place, instead of being changed where
  // it is.
  auto renamed = std::make_shared<Pattern>(p.channels[0].pattern(1));
  // A quote, a newline and a letter of two bytes each need their own handling in JSON text.
  renamed->name = "Verse \"2\"\né";
  p.channels[0].patterns[1] = renamed;
  p.order = {Slot{}, Slot{{1, std::nullopt, 0, 0}}, Slot{}};
  p.loopStart = 1;
  // Set by hand because decode returns 2 for this song and the comparison covers the version.
  p.version = 2;
  return p;
}

// One pattern per channel, but one has a name the first version cannot hold.
Project renamedSong() {
  Project p = denseSong();
  p.channels[1].patterns[0] = std::make_shared<const Pattern>(Pattern{.name = "Lead", .notes = {}});
  p.version = 2;
  return p;
}

TEST(ProjectStoreEncode, RoundTripsAndIsDeterministic) {
  for (const Project& p : {denseSong(), patternSong(), renamedSong()}) {
    const std::string bytes = project_store::encode(p);
    // A second encoding would differ if anything in the text were made up while writing, such as
    // an identity.
    EXPECT_EQ(bytes, project_store::encode(p));
    // Equality includes the notes' identities, so these have to be in the file.
    EXPECT_EQ(decodeOk(bytes), p);
  }
}

TEST(ProjectStoreEncode, TheFixturesKeepTheirBytes) {
  for (const char* name : {"packaging/screenshot/demo.varkoon"}) {
    SCOPED_TRACE(name);
    std::ifstream in(std::string(VARKOON_SOURCE_DIR) + "/" + name, std::ios::binary);
    // The extra parentheses round the first argument keep this from being parsed as the
    // declaration of a function.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that cannot be opened reads as empty; stopping here says so more plainly than a
    // failed decode would.
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(project_store::encode(decodeOk(bytes)), bytes);
  }
}

TEST(ProjectStoreEncode, SongsOfPatternsAreTheSecondVersion) {
  Project p;
  // The identity is fixed, since the text below contains it and a random one would change on each
  // run.
  p.channels[0].notesToEdit(0) = {Note{.id = *Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"), .pitch = 60,
                                       .start = 0, .length = 2, .velocity = 15}};
  // Noise gets a second pattern, which the last cell of the order plays and whose default name is
  // looked for at the end.
  p.addPattern(3);
  p.order = {Slot{}, Slot{{0, std::nullopt, 0, 1}}};
  p.loopStart = 1;
  const std::string bytes = project_store::encode(p);
  // Covers the text up to the end of the first channel. In this version notes sit inside
  // "patterns", where the first version has "notes" directly on the channel. The channel's own
  // instruments, envelope and wave table have no key, being unset or default.
  const std::string expected = R"({
  "bars": 4,
  "channels": [
    {
      "duty": 2,
      "kind": "pulse1",
      "muted": false,
      "patterns": [
        {
          "name": "A",
          "notes": [
            {
              "id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F",
              "length": 2,
              "pitch": 60,
              "start": 0,
              "velocity": 15
            }
          ]
        }
      ],
      "volume": 11,
      "wave": "triangle"
    },)";
  EXPECT_EQ(bytes.substr(0, expected.size()), expected);
  // An empty cell is written as null, which keeps it apart from pattern 0. "loopStart" and "order"
  // come in their sorted places between "loop" and "tempo".
  const std::string tail = R"(
  "grid": 1,
  "loop": true,
  "loopStart": 1,
  "order": [
    [
      0,
      0,
      0,
      0
    ],
    [
      0,
      null,
      0,
      1
    ]
  ],
  "tempo": 120,
  "version": 2
}
)";
  // Without this a shorter text would make the subtraction below wrap round, and substr would
  // throw.
  ASSERT_GE(bytes.size(), tail.size());
  EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail);
  EXPECT_NE(bytes.find(R"("name": "B",)"), std::string::npos);
}

TEST(ProjectStoreEncode, MatchesASortedKeyPrettyPrinter) {
  // Covers an untouched song, a full one of the first version, and one of the second with a name
  // to escape. The library leaves é as it is and writes the newline as \n, so encode must do the
  // same.
  for (const Project& p : {Project{}, denseSong(), patternSong()}) {
    const std::string bytes = project_store::encode(p);
    EXPECT_EQ(bytes, nlohmann::json::parse(bytes).dump(2) + "\n");
  }
}

TEST(ProjectStoreEncode, SortedKeysOneMemberPerLineUpperCaseIds) {
  Project p;
  Note n;
  n.id = *Uuid::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
  n.start = 2;
  p.channels[0].notesToEdit(0) = {n};
  const std::string bytes = project_store::encode(p);
  // The keys are listed in the order they are met in the text, so the channel's and the note's
  // keys stand between "channels" and "grid". Each group is sorted by itself.
  const char* order[] = {"\"bars\"", "\"channels\"", "\"duty\"", "\"kind\"", "\"muted\"", "\"notes\"",
                         "\"id\"", "\"length\"", "\"pitch\"", "\"start\"", "\"velocity\"", "\"volume\"",
                         "\"wave\"", "\"grid\"", "\"loop\"", "\"tempo\"", "\"version\""};
  size_t at = 0;
  for (const char* key : order) {
    // The search starts from the previous key's place, so a key that only occurs earlier is not
    // found and fails the test.
    const size_t found = bytes.find(key, at);
    ASSERT_NE(found, std::string::npos) << key;
    at = found;
  }
  EXPECT_NE(bytes.find("\"id\": \"E621E1F8-C36C-495A-93FC-0C247A3E6E5F\",\n"), std::string::npos);
  EXPECT_NE(bytes.find("\n  \"tempo\": 120,\n"), std::string::npos);
}

// The variables are saved before each test and restored even when an ASSERT ends it early, so
// later tests see the user's real environment.
class AutosaveLocation : public ::testing::Test {
 protected:
  void SetUp() override {
    // TearDown relies on this order: XDG_DATA_HOME first, HOME second.
    saved_ = {get("XDG_DATA_HOME"), get("HOME")};
  }
  void TearDown() override {
    restore("XDG_DATA_HOME", saved_.first);
    restore("HOME", saved_.second);
  }
  static std::optional<std::string> get(const char* name) {
    const char* v = getenv(name);
    // Copies the text, since a later setenv may overwrite what getenv points to. An unset variable
    // gives nullopt, which is not the same as an empty one.
    return v ? std::optional<std::string>(v) : std::nullopt;
  }
  static void restore(const char* name, const std::optional<std::string>& v) {
    // Setting an empty value where there was none would leave the variable defined, so that case
    // is unset instead.
    if (v) setenv(name, v->c_str(), 1);
    else unsetenv(name);
  }
  testkit::TempDir dir_;
  std::pair<std::optional<std::string>, std::optional<std::string>> saved_;
};

TEST_F(AutosaveLocation, UsesXdgDataHomeThenHomeAndMakesTheFolder) {
  // The folder "data" does not exist yet, so both levels have to be made.
  setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
  EXPECT_EQ(project_store::autosaveURL(), dir_ / "data" / "Varkoon" / "Autosave.varkoon");
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "data" / "Varkoon"));

  setenv("HOME", dir_.path().c_str(), 1);
  // An empty or relative XDG_DATA_HOME counts as unset, as the XDG base directory rules require,
  // so the path falls back to HOME.
  for (const char* ignored : {"", "relative/data", "./data"}) {
    SCOPED_TRACE(ignored);
    setenv("XDG_DATA_HOME", ignored, 1);
    EXPECT_EQ(project_store::autosaveURL(), dir_.path() / ".local/share/Varkoon/Autosave.varkoon");
  }
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(project_store::autosaveURL(), dir_.path() / ".local/share/Varkoon/Autosave.varkoon");

  // Both variables are now unset, so there is no place to name and the result is empty.
  unsetenv("HOME");
  EXPECT_FALSE(project_store::autosaveURL());
}

TEST_F(AutosaveLocation, AFolderThatCannotBeMadeIsNotAnError) {
  // A plain file stands where the data folder should be, so nothing can be made below it. The path
  // is still returned.
  std::ofstream(dir_ / "file") << "x";
  setenv("XDG_DATA_HOME", (dir_ / "file").c_str(), 1);
  EXPECT_EQ(project_store::autosaveURL(), dir_ / "file" / "Varkoon" / "Autosave.varkoon");
}

}  // namespace
}  // namespace varkoon
