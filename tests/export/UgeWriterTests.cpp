/*
 * Builds small songs, turns them into bytes with fileBytes and checks the result against sizes and
 * offsets written out by hand, so a moved or resized field shows up as a wrong value at a known
 * place. songOf makes the song, the tests then set the fields they look at, and u32At and u8At
 * read numbers back out of the string. The offsets chain: 15 instruments of 1385 bytes lead from
 * 772 to 21547, 42322 and 63097, and 16 waves of 32 bytes lead on to 63609.
 */
#include "export/UgeWriter.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace varkoon::uge {
namespace {

// Takes the highest byte first, then sign-extends, so four 0xFF bytes read as -1. at() throws past
// the end, so a file that is too short fails the test.
int64_t u32At(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b.at(at + static_cast<size_t>(i)));
  return static_cast<int32_t>(v);
}
int u8At(const std::string& b, size_t at) { return static_cast<uint8_t>(b.at(at)); }

Song songOf(size_t patterns, size_t orders) {
  Song song;
  for (size_t p = 0; p < patterns; ++p) song.patterns.push_back({.key = static_cast<int32_t>(p)});
  for (auto& order : song.orders) order.assign(orders, 0);
  return song;
}

TEST(UgeWriter, SizeIsTheLayoutsSum) {
  const struct {
    size_t patterns, orders;
    std::string routines;
  } cases[] = {{0, 0, ""}, {1, 1, ""}, {4, 1, ""}, {7, 3, "ld a, 1"}, {508, 127, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.patterns);
    Song song = songOf(c.patterns, c.orders);
    song.routines[5] = c.routines;
    // A pattern is a 4-byte key and 64 cells of 17 bytes, 1092 in all; an order adds 4 bytes in
    // each of four channels. The fourth case gives 63718 + 7644 + 48 + 7 = 71417.
    EXPECT_EQ(fileBytes(song).size(), 63718 + 1092 * c.patterns + 16 * c.orders + c.routines.size());
  }
  // GB Studio's blank song: a pattern per channel, one order.
  EXPECT_EQ(fileBytes(songOf(4, 1)).size(), 68102u);
}

TEST(UgeWriter, FieldsSitAtTheirOffsets) {
  Song song = songOf(2, 2);
  song.name = "Tune";
  song.instruments[0].push_back(
      {.name = "lead", .initialVolume = 12, .envelopeUp = false, .envelopePace = 3, .duty = 1, .waveIndex = 9});
  song.instruments[1].push_back({.initialVolume = 9, .waveOutput = 2, .waveIndex = 4});
  song.instruments[2].push_back({.length = 40, .lengthOn = true, .initialVolume = 7, .envelopeUp = true,
                                 .envelopePace = 1, .noiseWidth = 1});
  song.waves[1][31] = 15;
  song.ticksPerRow = 7;
  // Key 42 differs from the pattern's position, 1, which shows that patterns are laid out by
  // position while orders store keys.
  song.patterns[1].key = 42;
  song.patterns[1].cells[63] = {.note = 24, .instrument = 3, .effect = 0xB, .parameter = 2};
  song.orders[3] = {42, 0};
  song.routines[15] = "xy";
  const std::string b = fileBytes(song);

  EXPECT_EQ(u32At(b, 0), 6);
  EXPECT_EQ(u8At(b, 4), 4);
  EXPECT_EQ(b.substr(5, 4), "Tune");
  constexpr size_t duty = 772, wave = 21547, noise = 42322;
  EXPECT_EQ(u32At(b, duty), 0);
  EXPECT_EQ(b.substr(duty + 5, 4), "lead");
  EXPECT_EQ(u8At(b, duty + 265), 12);
  EXPECT_EQ(u32At(b, duty + 266), 1);  // down
  EXPECT_EQ(u8At(b, duty + 270), 3);
  EXPECT_EQ(u8At(b, duty + 283), 1);
  EXPECT_EQ(u32At(b, duty + 288), 0);  // a wave index means nothing to a duty instrument
  EXPECT_EQ(u32At(b, duty + 297), 90);  // no subpattern note
  EXPECT_EQ(u32At(b, duty + 1385), 0);  // the blank ones keep their bank's type
  EXPECT_EQ(u32At(b, wave), 1);
  EXPECT_EQ(u8At(b, wave + 265), 0);  // no volume of its own
  EXPECT_EQ(u32At(b, wave + 284), 2);
  EXPECT_EQ(u32At(b, wave + 288), 4);
  EXPECT_EQ(u32At(b, noise + 14 * 1385), 2);
  EXPECT_EQ(u32At(b, noise + 260), 40);
  EXPECT_EQ(u8At(b, noise + 264), 1);
  EXPECT_EQ(u32At(b, noise + 266), 0);  // up
  EXPECT_EQ(u32At(b, noise + 292), 1);
  EXPECT_EQ(u8At(b, 63097 + 32 + 31), 15);
  EXPECT_EQ(u32At(b, 63609), 7);
  EXPECT_EQ(u32At(b, 63618), 2);
  const size_t second = 63622 + 1092;
  EXPECT_EQ(u32At(b, second), 42);
  const size_t lastCell = second + 4 + 63 * 17;
  EXPECT_EQ(u32At(b, lastCell), 24);
  EXPECT_EQ(u32At(b, lastCell + 4), 3);
  EXPECT_EQ(u32At(b, lastCell + 12), 0xB);
  EXPECT_EQ(u8At(b, lastCell + 16), 2);
  const size_t orders = 63622 + 2 * 1092;
  // With two orders a channel takes 16 bytes: a count, two keys and one closing entry.
  const size_t noiseOrder = orders + 3 * 16;
  EXPECT_EQ(u32At(b, noiseOrder), 3);  // the count is one more than the keys
  EXPECT_EQ(u32At(b, noiseOrder + 4), 42);
  EXPECT_EQ(u32At(b, noiseOrder + 12), 0);
  EXPECT_EQ(b.substr(b.size() - 2), "xy");
  EXPECT_EQ(u32At(b, b.size() - 6), 2);
}

TEST(UgeWriter, LongTextsAreCutTo255Bytes) {
  Song song = songOf(0, 0);
  song.comment = std::string(300, 'c');
  const std::string b = fileBytes(song);
  EXPECT_EQ(u8At(b, 516), 255);
  EXPECT_EQ(b.substr(517, 255), std::string(255, 'c'));
  // The text field is a length byte and 255 bytes of text, so the first instrument begins at 516 +
  // 256 = 772.
  EXPECT_EQ(u8At(b, 772), 0);
}

}  // namespace
}  // namespace varkoon::uge
