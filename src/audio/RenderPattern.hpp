#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "model/Channel.hpp"
#include "model/Duty.hpp"
#include "model/Project.hpp"
#include "model/WavePreset.hpp"

namespace varkoon {

// One note as the synthesizer sees it.
struct RenderEvent {
  int64_t start = 0;
  int64_t end = 0;  // exclusive, never beyond the pattern's totalTicks
  int64_t pitch = 0;
  float velocity = 0;  // 0 to 1

  friend bool operator==(const RenderEvent&, const RenderEvent&) = default;
};

// One compiled channel. Built on the main thread, then only read (also by the
// render thread), so it is shared as part of a std::shared_ptr<const RenderPattern>.
struct RenderChannel {
  // `notes`: the channel's notes written out over the whole song.
  RenderChannel(const Channel& channel, const std::vector<Note>& notes, int64_t totalTicks);

  ChannelKind kind;
  float level;  // volume / 15
  bool muted;
  float duty;                  // pulse duty fraction, filled for every kind
  std::vector<float> table;    // 32 samples on the wave channel, empty otherwise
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

float dutyFraction(Duty duty);

}  // namespace varkoon
