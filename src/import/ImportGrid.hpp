#pragma once
#include <cstdint>

#include "model/Project.hpp"

namespace varkoon::midi_import {

inline constexpr int64_t stepsPerQuarter = 4;  // the song's grid: sixteenths
inline constexpr int64_t stepsPerBar = 16;
// No song reaches further, whatever its pattern length.
inline constexpr int64_t longestSongSteps = Project::maxSongBars * stepsPerBar;

// Sixteenths from the file's ticks, to the nearest.
constexpr int64_t stepOf(int64_t tick, int ticksPerQuarter) {
  return (2 * stepsPerQuarter * tick + ticksPerQuarter) / (2 * static_cast<int64_t>(ticksPerQuarter));
}

}  // namespace varkoon::midi_import
