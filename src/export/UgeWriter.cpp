/*
 * Serialises a song into one byte string, low byte first, appending field after field to a single
 * buffer that is moved out at the end. Nothing is patched afterwards, so the order of the calls is
 * the file's layout. Fields that a kind of instrument lacks still take their space, which keeps
 * every instrument record the same size.
 */
#include "export/UgeWriter.hpp"

#include <algorithm>

namespace varkoon::uge {
namespace {

constexpr size_t textSize = 256;
constexpr size_t subpatternRows = 64;
constexpr int32_t noSubpatternNote = 90;

class Bytes {
 public:
  void u8(uint32_t v) { out_ += static_cast<char>(v & 0xFFu); }
  // The 64-bit parameter accepts signed and unsigned fields alike; the cast keeps the low 32 bits,
  // so -1 becomes FF FF FF FF.
  void u32(int64_t v) {
    const auto bits = static_cast<uint32_t>(v);
    for (int shift = 0; shift < 32; shift += 8) u8(bits >> shift);
  }
  // Fills 256 bytes whatever the length: a 5-byte name gives the byte 5, the name and 250 zeros.
  void text(const std::string& s) {
    const size_t n = std::min<size_t>(s.size(), textSize - 1);
    u8(static_cast<uint32_t>(n));
    out_.append(s, 0, n);
    out_.append(textSize - 1 - n, '\0');
  }
  void cell(const Cell& c) {
    u32(c.note);
    u32(c.instrument);
    u32(0);
    u32(c.effect);
    u8(c.parameter);
  }
  std::string take() { return std::move(out_); }

 private:
  std::string out_;
};

void putInstrument(Bytes& b, InstrumentKind kind, const Instrument& in) {
  const bool duty = kind == InstrumentKind::duty;
  const bool wave = kind == InstrumentKind::wave;
  const bool noise = kind == InstrumentKind::noise;
  const bool enveloped = !wave;
  b.u32(static_cast<int32_t>(kind));
  b.text(in.name);
  b.u32(in.length);
  b.u8(in.lengthOn);
  b.u8(enveloped ? static_cast<uint32_t>(in.initialVolume) : 0);
  // Inverted flag: 1 stands for a falling envelope, 0 for a rising one or a wave instrument.
  b.u32(enveloped && !in.envelopeUp ? 1 : 0);
  b.u8(enveloped ? static_cast<uint32_t>(in.envelopePace) : 0);
  b.u32(duty ? in.sweepTime : 0);
  b.u32(duty ? in.sweepDirection : 0);
  b.u32(duty ? in.sweepShift : 0);
  b.u8(duty ? static_cast<uint32_t>(in.duty) : 0);
  b.u32(wave ? in.waveOutput : 0);
  b.u32(wave ? in.waveIndex : 0);
  b.u32(noise ? in.noiseWidth : 0);
  b.u8(in.subpatternOn);
  // 64 rows of 17 bytes, 1088 in all.
  for (size_t row = 0; row < subpatternRows; ++row) b.cell(Cell{.note = noSubpatternNote});
}

void putBank(Bytes& b, InstrumentKind kind, const std::vector<Instrument>& bank) {
  // Instruments past instrumentsPerKind are dropped.
  for (size_t i = 0; i < instrumentsPerKind; ++i)
    putInstrument(b, kind, i < bank.size() ? bank[i] : Instrument{.initialVolume = 0, .duty = 0, .waveOutput = 0});
}

}  // namespace

std::string fileBytes(const Song& song) {
  Bytes b;
  b.u32(writtenVersion);
  b.text(song.name);
  b.text(song.artist);
  b.text(song.comment);
  for (const auto kind : {InstrumentKind::duty, InstrumentKind::wave, InstrumentKind::noise})
    putBank(b, kind, song.instruments[static_cast<size_t>(kind)]);
  for (const Wave& wave : song.waves)
    for (const uint8_t sample : wave) b.u8(sample);
  b.u32(song.ticksPerRow);
  b.u8(song.timerTempoOn);
  b.u32(song.timerDivider);
  b.u32(static_cast<int64_t>(song.patterns.size()));
  for (const Pattern& p : song.patterns) {
    b.u32(p.key);
    for (const Cell& c : p.cells) b.cell(c);
  }
  for (const auto& order : song.orders) {
    // The count includes the 0 written after the keys: three keys give 4, an empty order gives 1.
    b.u32(static_cast<int64_t>(order.size()) + 1);
    for (const int32_t key : order) b.u32(key);
    b.u32(0);
  }
  for (const std::string& routine : song.routines) {
    // Unlike the texts, a routine is neither cut nor padded.
    b.u32(static_cast<int64_t>(routine.size()));
    for (const char c : routine) b.u8(static_cast<uint8_t>(c));
  }
  return b.take();
}

}  // namespace varkoon::uge
