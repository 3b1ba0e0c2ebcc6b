#pragma once
#include <array>
#include <cstdint>

#include "model/WavePreset.hpp"

namespace varkoon {

// A wave memory of 32 steps of 4 bits: level 0 is the lowest sample, 15 the
// highest.
inline constexpr int64_t waveSteps = 32;
inline constexpr int64_t waveLevelMax = 15;
using WaveLevels = std::array<int64_t, waveSteps>;

// The levels a preset's shape quantises to; a drawn wave starts from these.
WaveLevels presetLevels(WavePreset preset);

}  // namespace varkoon
