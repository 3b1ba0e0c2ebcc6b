#pragma once
#include <cstdint>
#include <vector>

#include "audio/RenderEvent.hpp"
#include "model/ChannelKind.hpp"
#include "model/Note.hpp"

namespace varkoon {

// One pattern of a channel, compiled once however many slots play it: its
// notes as events in the pattern's own ticks. It follows only the notes, the
// pattern's length and whether the channel takes pitch effects, so a tempo or
// sound change keeps it; a slide is timed as its note starts. Built on the
// main thread, then only read (also by the render thread), so it is shared
// as a std::shared_ptr<const CompiledPattern>.
struct CompiledPattern {
  CompiledPattern(const std::vector<Note>& notes, int64_t patternTicks, ChannelKind kind);

  std::vector<RenderEvent> events;   // sorted by start, stable; none past the pattern's end
  std::vector<int64_t> startAtTick;  // per tick of the pattern: index into events, or -1
};

// The depth of a vibrato setting in semitones.
float vibratoDepth(int64_t vibrato);

// One note compiled for a channel of `kind`, ending by `endTick`, its slide
// not yet timed.
RenderEvent eventFor(const Note& note, int64_t endTick, ChannelKind kind);
// Gives a slide the note's length at `secondsPerTick`.
void timeSlide(RenderEvent& event, double secondsPerTick);

}  // namespace varkoon
