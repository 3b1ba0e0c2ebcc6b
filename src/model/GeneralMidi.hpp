#pragma once
#include <algorithm>
#include <array>
#include <cstdint>

#include "model/NoiseVoiceKind.hpp"
#include "model/Note.hpp"

// How the song's notes meet General MIDI, both ways: the MIDI export writes
// with these maps, and the MIDI import and notes played in read with them, so
// that a song exported and read back keeps its velocities and drums.
namespace varkoon::general_midi {

inline constexpr int drumChannel = 9;  // MIDI channel 10

// A note velocity 0–15 as MIDI 1–127, rounded to the nearest.
constexpr int midiVelocity(int64_t velocity) {
  constexpr int64_t top = Note::velocityMax;
  const int64_t v = std::clamp<int64_t>(velocity, 0, top);
  return static_cast<int>(1 + (v * 126 + top / 2) / top);
}

// MIDI 1–127 as 0–15, rounded to the nearest: the inverse of midiVelocity.
constexpr int64_t noteVelocity(int64_t midiVelocity) {
  const int64_t clamped = std::clamp<int64_t>(midiVelocity, 1, 127);
  return ((clamped - 1) * Note::velocityMax + 63) / 126;
}

// The noise channel's nearest drum for a percussion key: the low toms are
// kicks and the high ones snares, the cymbals hats.
constexpr NoiseVoiceKind drumOf(int64_t key) {
  switch (key) {
    case 35: case 36:                                         // bass drums
    case 41: case 43: case 45: return NoiseVoiceKind::kick;  // floor and low toms
    case 38: case 40:                                         // snares
    case 47: case 48: case 50: return NoiseVoiceKind::snare;  // mid and high toms
    case 42: case 44: case 46:                                // hi-hats
    case 49: case 51: case 52: case 55: case 57: case 59: return NoiseVoiceKind::hat;  // cymbals
    default: return NoiseVoiceKind::noise;
  }
}

// The percussion key a drum is written as; an unknown raw value is written as
// the noise voice plays it.
constexpr int keyOfDrum(int64_t drum) {
  constexpr std::array keys{36, 38, 42, 39};  // kick, snare, hat, hand clap
  return drum >= 0 && drum < static_cast<int64_t>(keys.size()) ? keys[static_cast<size_t>(drum)] : keys.back();
}

}  // namespace varkoon::general_midi
