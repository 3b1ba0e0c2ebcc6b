/*
 * Checks parseSong and readSong against two sources of bytes. oldFile lays out versions 1 to 5 by
 * hand, so those layouts are tested without help from the writer, and writtenSong goes through
 * fileBytes for the current one. The refusal tests then cut or alter the written bytes at fixed
 * offsets, so a change to the writer's layout or to writtenSong can move what those offsets hit.
 */
#include "import/UgeReader.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "export/UgeWriter.hpp"
#include "support/TempDir.hpp"

namespace varkoon::uge {
namespace {

// Bytes laid out by hand, field by field, as the format notes give them.
struct Bytes {
  std::string out;
  // Keeps the low 8 bits, so a value outside 0 to 255 wraps. Each method returns the object so
  // that fields can be chained in file order.
  Bytes& u8(int v) {
    out += static_cast<char>(v & 0xFF);
    return *this;
  }
  // Lowest byte first: 24 becomes 18 00 00 00 in hex. The shift is done on an unsigned value, so
  // the top bit brings no sign with it.
  Bytes& u32(int64_t v) {
    for (int s = 0; s < 32; s += 8) u8(static_cast<int>(static_cast<uint32_t>(v) >> s));
    return *this;
  }
  // Takes 256 bytes whatever the text: one for the length, then 255 padded with zeros. The text
  // must not be longer than 255, or the padding count would wrap round.
  Bytes& text(const std::string& s) {
    u8(static_cast<int>(s.size()));
    out += s;
    out.append(255 - s.size(), '\0');
    return *this;
  }
};

// An instrument of versions 1 to 5: its fields up to the wave index, then
// unused, noise width, unused, and from version 4 six macro bytes.
void oldInstrument(Bytes& b, int version, int type, int volume, int duty, int width) {
  // Expected back as length 10 switched on, the given volume, an envelope that falls, and pace 2.
  b.u32(type).text("inst").u32(10).u8(1).u8(volume).u32(1).u8(2);
  b.u32(0).u32(0).u32(0).u8(duty).u32(1).u32(3).u32(0).u32(width).u32(0);
  if (version >= 4) b.out.append(6, '\x01');
}

std::string oldFile(int version) {
  Bytes b;
  b.u32(version).text("Old tune").text("Someone").text("");
  // Versions 1 and 2 hold a single bank that mixes the kinds, later ones a bank for each kind.
  const int banks = version <= 2 ? 1 : 3;
  for (int bank = 0; bank < banks; ++bank)
    for (int n = 0; n < 15; ++n) {
      // In the mixed bank the types run 0, 1, 2, 2 and so on, so its third instrument is the first
      // of the noise kind.
      const int type = banks == 1 ? std::min(n, 2) : bank;
      oldInstrument(b, version, type, n == 0 ? 20 : 9, 3, type == 2 ? 1 : 0);
    }
  // Versions 1 and 2 store 33 samples a wave, one more than is used. Reading 32 would put the
  // third wave two bytes off, and its sample 17 would come out as 15 instead of 1.
  for (int w = 0; w < 16; ++w)
    for (int s = 0; s < (version <= 2 ? 33 : 32); ++s) b.u8(w == 2 ? s % 16 : 0);
  b.u32(6).u8(0).u32(0);
  b.u32(2);
  for (int p = 0; p < 2; ++p) {
    // From version 5 each pattern carries its key. Before that its place in the list is the key,
    // so the orders below name 1 and 0 instead of 101 and 100.
    if (version >= 5) b.u32(100 + p);
    for (int row = 0; row < 64; ++row) {
      const bool noted = row == 3 && p == 1;
      // An empty cell is written with note 90, which must read back as a default Cell.
      b.u32(noted ? 24 : 90).u32(noted ? 1 : 0).u32(noted ? 0xC : 0).u8(noted ? 0x0F : 0);
    }
  }
  // The stored count is one more than the orders in use: 3 is written, two entries follow and then
  // a filler, and the reader must return two.
  for (int c = 0; c < 4; ++c) b.u32(3).u32(version >= 5 ? 101 : 1).u32(version >= 5 ? 100 : 0).u32(0);
  if (version >= 2)
    for (int r = 0; r < 16; ++r) {
      // One routine out of 16 has text. Unlike the names, a routine is written with a four-byte
      // length and no padding, so a wrong length shifts those after it.
      const std::string routine = r == 4 ? "ret" : "";
      b.u32(static_cast<int64_t>(routine.size()));
      b.out += routine;
    }
  return b.out;
}

TEST(UgeReader, ReadsEveryOlderVersionBuiltByHand) {
  for (int version = 1; version <= 5; ++version) {
    SCOPED_TRACE(version);
    const auto read = parseSong(oldFile(version));
    ASSERT_TRUE(read.ok()) << read.error();
    const Song& song = read.value();
    EXPECT_EQ(song.name, "Old tune");
    EXPECT_EQ(song.artist, "Someone");
    for (const auto& bank : song.instruments) ASSERT_EQ(bank.size(), 15u);
    const Instrument& first = song.instruments[0][0];
    EXPECT_EQ(first.initialVolume, 15);  // 20 is taken as 15
    EXPECT_EQ(first.duty, 3);
    EXPECT_EQ(first.length, 10);
    EXPECT_TRUE(first.lengthOn);
    EXPECT_FALSE(first.envelopeUp);
    EXPECT_EQ(first.envelopePace, 2);
    EXPECT_EQ(first.waveIndex, 3);
    // The noise bank's (or the mixed bank's third) instrument has the 7-bit width.
    EXPECT_EQ(song.instruments[2][version <= 2 ? 2 : 0].noiseWidth, 1);
    EXPECT_EQ(song.waves[2][17], 1);
    EXPECT_EQ(song.ticksPerRow, 6);
    ASSERT_EQ(song.patterns.size(), 2u);
    EXPECT_EQ(song.patterns[1].key, version >= 5 ? 101 : 1);
    EXPECT_EQ(song.patterns[1].cells[3], (Cell{.note = 24, .instrument = 1, .effect = 0xC, .parameter = 0x0F}));
    EXPECT_EQ(song.patterns[1].cells[4], Cell{});
    for (const auto& order : song.orders) EXPECT_EQ(order.size(), 2u);
    EXPECT_EQ(song.orders[3][1], version >= 5 ? 100 : 0);
    EXPECT_EQ(song.routines[4], version >= 2 ? "ret" : "");
  }
}

Song writtenSong() {
  Song song;
  song.name = "Round";
  song.instruments[0] = {{.name = "lead", .initialVolume = 12, .envelopePace = 3, .duty = 1}};
  song.instruments[1] = {{.waveOutput = 1, .waveIndex = 2}};
  song.instruments[2] = {{.length = 31, .lengthOn = true, .initialVolume = 9, .envelopePace = 1, .noiseWidth = 1}};
  song.waves[2][0] = 15;
  song.ticksPerRow = 7;
  // The keys are neither consecutive nor equal to the positions, so an order that was read as a
  // position would not compare equal.
  song.patterns = {{.key = 5}, {.key = 9}};
  song.patterns[1].cells[10] = {.note = 40, .instrument = 1, .effect = 0x3, .parameter = 0x20};
  song.orders = {{{5, 9}, {9, 9}, {5, 5}, {9, 5}}};
  song.routines[0] = "ld a, b";
  return song;
}

TEST(UgeReader, ReadsBackWhatTheWriterWrites) {
  const Song song = writtenSong();
  const std::string bytes = fileBytes(song);
  const auto read = parseSong(bytes);
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(read.value().patterns, song.patterns);
  EXPECT_EQ(read.value().orders, song.orders);
  EXPECT_EQ(read.value().routines, song.routines);
  EXPECT_EQ(read.value().waves, song.waves);
  EXPECT_EQ(read.value().ticksPerRow, 7);
  EXPECT_EQ(read.value().instruments[0][0].name, "lead");
  EXPECT_EQ(read.value().instruments[0][0].duty, 1);
  EXPECT_EQ(read.value().instruments[1][0].waveIndex, 2);
  EXPECT_EQ(read.value().instruments[2][0].length, 31);
  EXPECT_EQ(read.value().instruments[2][0].noiseWidth, 1);
  // Writing the song again and comparing the bytes also covers the fields that are not checked one
  // by one above.
  EXPECT_EQ(fileBytes(read.value()), bytes);
}

TEST(UgeReader, RefusesCutAndAbsurdFiles) {
  const std::string whole = fileBytes(writtenSong());
  // Cut anywhere: in the header, the banks, a pattern, the orders, a routine.
  for (const size_t length : {0ul, 3ul, 700ul, 21547ul, 63620ul, 63622ul + 1000, whole.size() - 60, whole.size() - 1}) {
    SCOPED_TRACE(length);
    const auto read = parseSong(whole.substr(0, length));
    ASSERT_FALSE(read.ok());
    EXPECT_NE(read.error().find("ends early"), std::string::npos);
  }
  std::string absurd = whole;
  // The pattern count starts at offset 63618, lowest byte first, so its fourth byte is the
  // highest: 2 turns into 0x7F000002. The reader has to refuse it.
  absurd[63618 + 3] = '\x7F';  // two billion patterns
  EXPECT_FALSE(parseSong(absurd).ok());
  for (const int version : {0, 7, -1}) {
    std::string other = whole;
    // This is the low byte of the version field. 0 and 7 lie just outside the accepted range, and
    // -1 is stored as 255.
    other[0] = static_cast<char>(version);
    const auto read = parseSong(other);
    ASSERT_FALSE(read.ok());
    EXPECT_NE(read.error().find("1 to 6"), std::string::npos);
  }
}

TEST(UgeReader, RefusesFilesOverSixteenMegabytes) {
  testkit::TempDir dir;
  {
    std::ofstream big(dir / "big.uge", std::ios::binary);
    big << fileBytes(writtenSong());
    // Seeking past the end and writing one byte gives a file of 17 MiB and one byte without
    // writing out what lies between.
    big.seekp(17 * 1024 * 1024);
    big.put('\0');
  }
  const auto read = readSong(dir / "big.uge");
  ASSERT_FALSE(read.ok());
  EXPECT_NE(read.error().find("over 16 MB"), std::string::npos) << read.error();
  // The file ends inside the four-byte version field. The error must carry the file's name, which
  // readSong knows and parseSong does not.
  std::ofstream(dir / "short.uge", std::ios::binary) << "\x06\0\0";
  EXPECT_NE(readSong(dir / "short.uge").error().find("short.uge: "), std::string::npos);
}

}  // namespace
}  // namespace varkoon::uge
