#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace varkoon::uge {

// A hUGETracker song (.uge) as its file holds it, and the facts of the Game
// Boy driver that plays it which the export and the import share.
inline constexpr int32_t emptyNote = 90;
inline constexpr int32_t highestNote = 71;
inline constexpr int64_t pulseNoteZero = 36;  // the MIDI pitch of pulse note 0
inline constexpr int64_t waveNoteZero = 24;   // the wave channel sounds an octave lower
inline constexpr size_t rowsPerPattern = 64;
inline constexpr size_t instrumentsPerKind = 15;
inline constexpr size_t waveCount = 16;
inline constexpr size_t waveSamples = 32;
inline constexpr size_t maxOrders = 127;  // the driver counts orders in one byte
inline constexpr int64_t maxVolume = 15;
inline constexpr int64_t maxEnvelopePace = 7;
inline constexpr int32_t editorTicksPerRowMax = 20;  // GB Studio's tempo field
inline constexpr int32_t writtenVersion = 6;

// The driver's period register for a note: the pulse and wave channels
// share one table, the wave sounding an octave lower.
inline double periodOf(double note) {
  const double hz = 440 * std::exp2((note + static_cast<double>(pulseNoteZero) - 69) / 12);
  return 2048 - 131072 / hz;
}

// A noise note chooses the noise register's clock: a semitone of clock a
// note, the default kick's 2400 shifts a second at note 24.
inline constexpr int32_t highestNoiseNote = 63;
inline constexpr double noiseClockAtNote24 = 2400;

inline int32_t noiseNoteOf(double clock) {
  const auto note = std::lround(12 * std::log2(clock / noiseClockAtNote24)) + 24;
  return static_cast<int32_t>(std::clamp<long>(note, 0, highestNoiseNote));
}

inline double noiseClockOf(int32_t note) { return noiseClockAtNote24 * std::exp2((note - 24) / 12.0); }

// The volume envelope moves one step every pace/64 s; the length register of
// the pulse and noise channels stops a note after (64 − L)/256 s.
inline constexpr double envelopeStepsPerSecond = 64;  // at pace 1

inline double envelopeSeconds(int32_t pace, double steps) { return pace * steps / envelopeStepsPerSecond; }

inline constexpr int32_t lengthMax = 63;

// The length register's value that plays `seconds`; below 0 when the
// register cannot play that long.
inline int32_t lengthFor(double seconds) { return lengthMax + 1 - static_cast<int32_t>(std::lround(seconds * 256)); }

inline double lengthSeconds(int32_t length) { return (lengthMax + 1 - std::clamp(length, 0, lengthMax)) / 256.0; }

// How often the driver runs: GB Studio's timer, or once a frame.
inline constexpr double gbStudioRate = 64;
inline constexpr double vblankRate = 59.7275;

// The effect codes the export and import use.
namespace effect {
inline constexpr int32_t arpeggio = 0x0;
inline constexpr int32_t portamento = 0x3;
inline constexpr int32_t vibrato = 0x4;
inline constexpr int32_t setVolume = 0xC;
inline constexpr int32_t jump = 0xB;
inline constexpr int32_t patternBreak = 0xD;
inline constexpr int32_t noteCut = 0xE;
inline constexpr int32_t setSpeed = 0xF;
}  // namespace effect

// The banks: one per channel kind, the noise channel's drums in the last.
enum class InstrumentKind { duty = 0, wave = 1, noise = 2 };

struct Instrument {
  std::string name{};
  int32_t length = 0;  // the length register
  bool lengthOn = false;
  int32_t initialVolume = maxVolume;
  bool envelopeUp = false;
  int32_t envelopePace = 0;  // 0: the level holds
  int32_t sweepTime = 0;
  int32_t sweepDirection = 0;
  int32_t sweepShift = 0;
  int32_t duty = 2;        // 0–3: 12.5, 25, 50, 75 %
  int32_t waveOutput = 1;  // 0 mute, 1 full, 2 half, 3 quarter
  int32_t waveIndex = 0;
  int32_t noiseWidth = 0;  // 0: 15-bit, 1: 7-bit
  bool subpatternOn = false;

  friend bool operator==(const Instrument&, const Instrument&) = default;
};

struct Cell {
  int32_t note = emptyNote;
  int32_t instrument = 0;  // 0: none, else 1–15 of the channel's bank
  int32_t effect = 0;
  uint8_t parameter = 0;

  bool hasEffect() const { return effect != 0 || parameter != 0; }

  friend bool operator==(const Cell&, const Cell&) = default;
};

using Cells = std::array<Cell, rowsPerPattern>;

struct Pattern {
  int32_t key = 0;
  Cells cells{};

  friend bool operator==(const Pattern&, const Pattern&) = default;
};

using Wave = std::array<uint8_t, waveSamples>;

struct Song {
  std::string name;
  std::string artist;
  std::string comment;
  std::array<std::vector<Instrument>, 3> instruments;  // by InstrumentKind, at most 15 each
  std::array<Wave, waveCount> waves{};
  int32_t ticksPerRow = 8;
  bool timerTempoOn = false;
  int32_t timerDivider = 0;
  std::vector<Pattern> patterns;
  std::array<std::vector<int32_t>, 4> orders;  // pattern keys, pulse 1, pulse 2, wave, noise
  std::array<std::string, 16> routines;

  friend bool operator==(const Song&, const Song&) = default;
};

}  // namespace varkoon::uge
