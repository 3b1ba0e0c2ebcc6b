#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "audio/CompiledPattern.hpp"
#include "audio/PatternCache.hpp"
#include "audio/VoiceSound.hpp"
#include "model/Project.hpp"

namespace varkoon {

// One channel of the compiled song: its sounds and the pattern each slot plays.
struct CompiledChannel : VoiceSound {
  bool muted = false;
  std::vector<std::shared_ptr<const CompiledPattern>> slots;  // per slot; null for an empty cell
  std::vector<VoiceSound> instruments{};  // the further ones, instrument 1 on

  // The sound of a note's instrument; an index naming none is the channel's own.
  const VoiceSound& sound(int64_t instrument) const {
    const bool further = instrument > 0 && instrument <= static_cast<int64_t>(instruments.size());
    return further ? instruments[static_cast<size_t>(instrument - 1)] : *this;
  }
};

// Ticks [start, end) of the song.
struct TickRange {
  int64_t start = 0;
  int64_t end = 0;

  friend bool operator==(const TickRange&, const TickRange&) = default;
};

// The immutable compiled song the chip core plays: a table of slots naming
// compiled patterns, each pattern compiled once however often it is placed,
// so its size follows the document, not the song written out. Built on the
// main thread, then only read (also by the render thread), so it is shared as
// a std::shared_ptr<const CompiledSong> and freed on the main thread.
struct CompiledSong {
  explicit CompiledSong(const Project& project);
  // Takes the patterns `cache` has compiled for earlier versions of the song.
  CompiledSong(const Project& project, PatternCache& cache);

  // Plays only `range` (clamped into the song), over and over.
  void loopOnly(TickRange range);

  // The note `channel` starts on the song's `tick`, in the song's ticks with
  // its slide timed; none when no note starts there. Any thread.
  std::optional<RenderEvent> startingAt(size_t channel, int64_t tick) const noexcept;

  double tempo;  // the clock's; an export may set it apart from the document's
  double slideSecondsPerTick;  // at the document's tempo, which times every slide
  int64_t patternTicks;  // every slot's length
  int64_t totalTicks;  // the whole song's, at least 1
  int64_t loopStartTick;  // where the wrap from the end returns, below endTick
  int64_t endTick;  // where the song ends or wraps, at most totalTicks
  bool loop;
  std::vector<CompiledChannel> channels;

 private:
  CompiledSong(const Project& project, std::vector<CompiledChannel> compiled);
};

}  // namespace varkoon
