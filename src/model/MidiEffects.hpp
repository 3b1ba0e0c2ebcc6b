#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "model/Note.hpp"

// How a note's effects are written as MIDI, both ways: the MIDI export writes
// these shapes and the MIDI import recognises exactly them, so that a song
// exported and read back keeps its slides, vibratos and arpeggios.
namespace varkoon::midi_effects {

// A slide is a ramp of pitch bends from the centre, one every bendEvery MIDI
// ticks after the note's start, with the bend range set to ±bendRange
// semitones; the bend returns to the centre where the note ends.
inline constexpr int bendRange = 12;
inline constexpr int bendCentre = 8192;
inline constexpr int bendHighest = 16383;
inline constexpr int64_t bendEvery = 10;

// The bend `elapsed` ticks into a note of `duration` ticks sliding by `slide`
// semitones; a slide beyond the range stops at its end.
inline int slideBend(int64_t slide, int64_t elapsed, int64_t duration) {
  const double full = static_cast<double>(slide) / bendRange * (bendCentre - 1);
  const double progress = static_cast<double>(elapsed) / static_cast<double>(duration);
  return std::clamp(bendCentre + static_cast<int>(std::lround(full * progress)), 0, bendHighest);
}

// Vibrato is the modulation wheel (controller 1) over the note.
inline constexpr int modulationController = 1;

constexpr int modulationOf(int64_t vibrato) {
  return static_cast<int>(std::clamp<int64_t>(vibrato, 0, Note::vibratoMax) * 127 / Note::vibratoMax);
}

// The nearest depth to a wheel position; any wheel moved from rest is at
// least the shallowest.
constexpr int64_t vibratoOf(int modulation) {
  if (modulation <= 0) return 0;
  return std::clamp<int64_t>((static_cast<int64_t>(modulation) * Note::vibratoMax + 63) / 127, 1, Note::vibratoMax);
}

// An arpeggio is written as the short notes it steps through, 60 a second
// from the note's start.
inline constexpr double arpStepsPerSecond = 60;

constexpr double ticksPerSecond(int ticksPerQuarter, int64_t tempo) {
  return ticksPerQuarter * static_cast<double>(tempo) / 60.0;
}

// Where step `step` of an arpeggio starting at `from` begins.
inline int64_t arpStepTick(int64_t from, int64_t step, double ticksPerSecond) {
  return from + std::llround(static_cast<double>(step) * ticksPerSecond / arpStepsPerSecond);
}

}  // namespace varkoon::midi_effects
