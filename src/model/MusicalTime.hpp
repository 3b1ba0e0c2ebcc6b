#pragma once
#include <cstdint>

namespace varkoon::musical_time {

// A tick is a sixteenth note: four to the beat, four beats to the bar.
inline constexpr int64_t ticksPerBeat = 4;
inline constexpr int64_t beatsPerBar = 4;
inline constexpr int64_t ticksPerBar = ticksPerBeat * beatsPerBar;

// Every figure below is computed in this one order, so that the song, the
// exports and the live clock agree to the last bit.
inline constexpr double beatsPerTick = 1.0 / static_cast<double>(ticksPerBeat);

constexpr double secondsPerTick(double tempo) { return 60.0 / tempo * beatsPerTick; }
constexpr double framesPerTick(double sampleRate, double tempo) { return sampleRate * secondsPerTick(tempo); }
// The tempo whose tick lasts `framesPerTick`, the inverse of framesPerTick().
constexpr double tempoFor(double sampleRate, double framesPerTick) {
  return sampleRate * 60.0 * beatsPerTick / framesPerTick;
}

// The ticks of `slots` slots of `bars`-bar patterns, at least 1, saturating
// instead of overflowing for any figures a document built in code may carry.
int64_t songTicks(int64_t bars, int64_t slots);
// The tick of slot `loopStart` (clamped into the song), below songTicks().
int64_t loopStartTick(int64_t bars, int64_t slots, int64_t loopStart);

}  // namespace varkoon::musical_time
