/*
 * Parses the tracker's binary song format front to back with a bounds-checked cursor. parseSong
 * reads the version, which selects a Layout of sizes and optional fields, and parse then takes the
 * sections strictly in file order, since nothing marks where one begins. A read past the end or an
 * impossible count throws Truncated from any depth, and parseSong turns it into a failed Result.
 * readSong adds the file access and puts the path before parse errors.
 */
#include "import/UgeReader.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "files/FileRead.hpp"
#include "model/PrintableText.hpp"

namespace varkoon::uge {
namespace {

// One length byte and room for 255 characters.
constexpr size_t textSize = 256;

// The sizes that differ between versions.
struct Layout {
  bool mixedBank;     // one bank for every channel
  size_t instrument;  // bytes
  size_t wave;        // bytes a wave table takes
  bool keys;          // a key before each pattern
  size_t cell;
  bool routines;

  // A cell of 13 bytes is three integers and a byte; the 17-byte one has a further integer. Of a
  // 33-byte wave table the surplus is taken but not used.
  static Layout of(int32_t version) {
    return {.mixedBank = version <= 2,
            .instrument = size_t{version >= 6 ? 1385u : version >= 4 ? 310u : 304u},
            .wave = size_t{version <= 2 ? 33u : 32u},
            .keys = version >= 5,
            .cell = size_t{version >= 6 ? 17u : 13u},
            .routines = version >= 2};
  }
};

struct Truncated {};

// Reads forward through the bytes; reading past the end throws Truncated,
// caught once at the top.
class Cursor {
 public:
  explicit Cursor(std::string_view bytes) : b_(bytes) {}

  size_t left() const { return b_.size() - at_; }
  std::string_view take(size_t n) {
    // Compares with what is left instead of adding to the position, so a huge n cannot overflow.
    if (n > left()) throw Truncated{};
    const auto piece = b_.substr(at_, n);
    at_ += n;
    return piece;
  }
  uint8_t u8() { return static_cast<uint8_t>(take(1)[0]); }
  int32_t i32() {
    const auto p = take(4);
    uint32_t v = 0;
    // Little-endian, built from the last byte down: 2C 01 00 00 gives 300.
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(p[static_cast<size_t>(i)]);
    return static_cast<int32_t>(v);
  }
  std::string text() {
    // The whole field is consumed however short its text, which keeps the next read in place.
    const auto field = take(textSize);
    const auto n = std::min<size_t>(static_cast<uint8_t>(field[0]), textSize - 1);
    return std::string(field.substr(1, n));
  }
  // A count of items of `itemSize` bytes each, refused when the rest of the
  // file cannot hold them.
  size_t count(int64_t n, size_t itemSize) {
    // Dividing avoids a product that could overflow: with 100 bytes left, 7 items of 13 bytes pass
    // and 8 are refused. This also bounds the memory a false count can claim.
    if (n < 0 || static_cast<uint64_t>(n) > left() / std::max<size_t>(itemSize, 1)) throw Truncated{};
    return static_cast<size_t>(n);
  }

 private:
  std::string_view b_;
  size_t at_ = 0;
};

int32_t volume(int32_t v) { return std::clamp(v, 0, static_cast<int32_t>(maxVolume)); }

Instrument instrument(Cursor& in, const Layout& layout) {
  // A cursor of its own over the whole record: fields left unread at its end are skipped, and the
  // next instrument starts where it should.
  Cursor fields(in.take(layout.instrument));
  Instrument i;
  fields.i32();  // the kind, which the bank says
  i.name = fields.text();
  i.length = fields.i32();
  i.lengthOn = fields.u8() != 0;
  i.initialVolume = volume(fields.u8());
  // The direction is stored with 0 for rising.
  i.envelopeUp = fields.i32() == 0;
  i.envelopePace = fields.u8();
  i.sweepTime = fields.i32();
  i.sweepDirection = fields.i32();
  i.sweepShift = fields.i32();
  i.duty = fields.u8();
  i.waveOutput = fields.i32();
  i.waveIndex = fields.i32();
  // The longer record has the noise width right here, while the shorter ones hold another integer
  // before it.
  if (layout.instrument == 1385) {
    i.noiseWidth = fields.i32();
    i.subpatternOn = fields.u8() != 0;
  } else {
    fields.i32();
    i.noiseWidth = fields.i32();
  }
  return i;
}

void readBanks(Cursor& in, const Layout& layout, Song& song) {
  const size_t banks = layout.mixedBank ? 1 : 3;
  for (size_t b = 0; b < banks; ++b)
    for (size_t n = 0; n < instrumentsPerKind; ++n) song.instruments[b].push_back(instrument(in, layout));
  if (layout.mixedBank) song.instruments[1] = song.instruments[2] = song.instruments[0];
}

Cell cell(Cursor& in, const Layout& layout) {
  Cell c;
  c.note = in.i32();
  c.instrument = in.i32();
  // The additional integer sits between instrument and effect, and has to be taken for the effect
  // to be read correctly.
  if (layout.cell == 17) in.i32();
  c.effect = in.i32();
  c.parameter = in.u8();
  return c;
}

Song parse(Cursor& in, int32_t version) {
  const Layout layout = Layout::of(version);
  Song song;
  song.name = in.text();
  song.artist = in.text();
  song.comment = in.text();
  readBanks(in, layout, song);
  for (Wave& wave : song.waves) {
    const auto table = in.take(layout.wave);
    // The mask undoes the sign a char may have, so a byte of 0xFF becomes 15 and not a negative
    // number.
    for (size_t s = 0; s < waveSamples; ++s) wave[s] = static_cast<uint8_t>(std::min<int>(table[s] & 0xFF, 15));
  }
  song.ticksPerRow = in.i32();
  song.timerTempoOn = in.u8() != 0;
  song.timerDivider = in.i32();
  const size_t patternSize = (layout.keys ? 4 : 0) + rowsPerPattern * layout.cell;
  const size_t patterns = in.count(in.i32(), patternSize);
  song.patterns.resize(patterns);
  for (size_t p = 0; p < patterns; ++p) {
    // Without stored keys a pattern's position is its key, which the orders then refer to.
    song.patterns[p].key = layout.keys ? in.i32() : static_cast<int32_t>(p);
    for (Cell& c : song.patterns[p].cells) c = cell(in, layout);
  }
  for (auto& order : song.orders) {
    const size_t entries = in.count(in.i32(), 4);
    // The stored count includes one closing entry that is read and dropped: 5 means four orders. A
    // count of 0 would lack even that entry, so it is refused.
    if (entries == 0) throw Truncated{};
    for (size_t e = 0; e + 1 < entries; ++e) order.push_back(in.i32());
    in.i32();
  }
  if (layout.routines)
    for (std::string& routine : song.routines) routine = std::string(in.take(in.count(in.i32(), 1)));
  return song;
}

}  // namespace

Result<Song> parseSong(std::string_view bytes) {
  Cursor in(bytes);
  try {
    const int32_t version = in.i32();
    // Checked before anything else is read, as Layout::of would give sizes for any number.
    if (version < 1 || version > writtenVersion)
      return Result<Song>::failure("It is not a hUGETracker song of a version this build reads (1 to 6).");
    return parse(in, version);
  } catch (const Truncated&) {
    return Result<Song>::failure("The file ends early or holds a count larger than itself: it is not a whole "
                                 "hUGETracker song.");
  }
}

Result<Song> readSong(const std::filesystem::path& path) {
  const auto bytes =
      readWholeFile(path, "Game Boy songs over " + std::to_string(maxReadSize >> 20) + " MB are not read");
  if (!bytes) return Result<Song>::failure(bytes.error());
  auto song = parseSong(bytes.value());
  if (!song) return Result<Song>::failure(printableText(path.string()) + ": " + song.error());
  return song;
}

}  // namespace varkoon::uge
