#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "model/Channel.hpp"
#include "model/Duty.hpp"
#include "model/Project.hpp"
#include "audio/Envelope.hpp"
#include "model/WaveLevels.hpp"
#include "model/WavePreset.hpp"

namespace varkoon {

// One note as the synthesizer sees it.
struct RenderEvent {
  int64_t start = 0;
  int64_t end = 0;  // exclusive, never beyond the pattern's totalTicks
  int64_t pitch = 0;
  float velocity = 0;  // 0 to 1
  // Pitch effects, none on the noise channel.
  float slide = 0;         // semitones moved by the note's end
  float slideSeconds = 0;  // the note's length
  float vibrato = 0;       // depth in semitones
  std::array<float, 2> arp{0, 0};  // semitones above the pitch

  bool modulated() const { return slide != 0 || vibrato != 0 || arp[0] != 0 || arp[1] != 0; }

  friend bool operator==(const RenderEvent&, const RenderEvent&) = default;
};

// One compiled channel. Built on the main thread, then only read (also by the
// render thread), so it is shared as part of a std::shared_ptr<const RenderPattern>.
struct RenderChannel {
  // `notes`: the channel's notes written out over the whole song.
  RenderChannel(const Channel& channel, const std::vector<Note>& notes, int64_t totalTicks, double tempo);

  ChannelKind kind;
  float level;  // volume / 15
  bool muted;
  float duty;                  // pulse duty fraction, filled for every kind
  std::vector<float> table;    // 32 samples on the wave channel, empty otherwise
  ToneEnvelope envelope;       // pulse and wave channels
  std::vector<RenderEvent> events;    // sorted by start, stable
  std::vector<int64_t> startAtTick;   // per tick: index into events, or -1
};

// Ticks [start, end) of the song.
struct TickRange {
  int64_t start = 0;
  int64_t end = 0;

  friend bool operator==(const TickRange&, const TickRange&) = default;
};

// The immutable compiled song the chip core plays.
struct RenderPattern {
  explicit RenderPattern(const Project& project);

  // Plays only `range` (clamped into the song), over and over.
  void loopOnly(TickRange range);

  double tempo;
  int64_t totalTicks;  // the whole song's, at least 1
  int64_t loopStartTick;  // where the wrap from the end returns, below endTick
  int64_t endTick;  // where the song ends or wraps, at most totalTicks
  bool loop;
  std::vector<RenderChannel> channels;
};

inline constexpr int waveTableSize = 32;

// The 32-step, 16-level table of a wave preset, samples from -1 to 1.
std::array<float, waveTableSize> waveTable(WavePreset preset);
// A drawn wave's table; a preset's levels give exactly the preset's table.
std::array<float, waveTableSize> waveTable(const WaveLevels& levels);
// Every preset's table, by WavePreset: built before a voice that may switch
// presets runs, so switching never computes one on the render thread.
using PresetWaveTables = std::array<std::array<float, waveTableSize>, wave_preset::allCases.size()>;
PresetWaveTables presetWaveTables();

// The depth of a vibrato setting in semitones.
float vibratoDepth(int64_t vibrato);

float dutyFraction(Duty duty);

// One note compiled for a channel of `kind`, ending by `totalTicks`.
RenderEvent eventFor(const Note& note, int64_t totalTicks, ChannelKind kind, double secondsPerTick);

}  // namespace varkoon
