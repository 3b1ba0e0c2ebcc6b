/*
 * Samples a preset's formula at 32 points, quantises the samples from -1..1 to levels 0 to 15 and
 * serves the results from a table filled on the first call.
 */
#include "model/WaveLevels.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace varkoon {
namespace {

float rawShape(WavePreset preset, int i) {
  const float x = (static_cast<float>(i) / 32.0f) * 6.283185f;
  switch (preset) {
    case WavePreset::triangle:
      // Steps 0 to 15 rise through levels 0 to 15 and steps 16 to 31 fall back, so peak and trough
      // both last two steps.
      return i < 16 ? 2.0f * static_cast<float>(i) / 15.0f - 1.0f
                    : 2.0f * static_cast<float>(31 - i) / 15.0f - 1.0f;
    case WavePreset::soft:
      return std::sin(x);
    case WavePreset::hollow:
      return (std::sin(x) + 0.5f * std::sin((static_cast<float>(i) / 32.0f) * 18.849556f)) / 1.35f;
  }
  return 0.0f;
}

// The middle, 0, scales to 7.5 and rounds up to level 8.
int64_t quantised(float v) {
  if (v >= 1.0f) return waveLevelMax;
  return static_cast<int64_t>(std::round((std::max(v, -1.0f) + 1.0f) * 0.5f * static_cast<float>(waveLevelMax)));
}

WaveLevels levelsOf(WavePreset preset) {
  WaveLevels levels{};
  for (int i = 0; i < static_cast<int>(waveSteps); ++i) levels[static_cast<size_t>(i)] = quantised(rawShape(preset, i));
  return levels;
}

}  // namespace

// Worked out once: every compile of the song asks again, for each instrument.
WaveLevels presetLevels(WavePreset preset) {
  // Indexed by enumerator value, so the enumerators must stay contiguous from 0 and be listed in
  // allCases.
  static const auto tables = [] {
    std::array<WaveLevels, wave_preset::allCases.size()> all{};
    for (const auto p : wave_preset::allCases) all[static_cast<size_t>(p)] = levelsOf(p);
    return all;
  }();
  return tables[static_cast<size_t>(preset)];
}

}  // namespace varkoon
