#pragma once
#include <cstdint>
#include <vector>

#include "audio/RenderEvent.hpp"
#include "audio/VoiceSound.hpp"
#include "model/Project.hpp"

namespace varkoon {

// One compiled channel: its sound and its notes. Built on the main thread,
// then only read (also by the render thread), so it is shared as part of a
// std::shared_ptr<const RenderPattern>.
struct RenderChannel : VoiceSound {
  // `notes`: the channel's notes written out over the whole song.
  RenderChannel(const Channel& channel, const std::vector<Note>& notes, int64_t totalTicks, double tempo);

  bool muted;
  std::vector<RenderEvent> events;    // sorted by start, stable
  std::vector<int64_t> startAtTick;   // per tick: index into events, or -1
};

// Ticks [start, end) of the song.
struct TickRange {
  int64_t start = 0;
  int64_t end = 0;

  friend bool operator==(const TickRange&, const TickRange&) = default;
};

// The immutable compiled song the chip core plays: the slots written out one
// after another, with the song's loop.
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

// The depth of a vibrato setting in semitones.
float vibratoDepth(int64_t vibrato);

// One note compiled for a channel of `kind`, ending by `totalTicks`.
RenderEvent eventFor(const Note& note, int64_t totalTicks, ChannelKind kind, double secondsPerTick);

}  // namespace varkoon
