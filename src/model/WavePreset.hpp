#pragma once
#include <array>
#include <optional>
#include <string_view>

namespace varkoon {

// Shape of the wave channel; its 32-step table is compiled by the sound engine.
enum class WavePreset { triangle, soft, hollow };

namespace wave_preset {
inline constexpr std::array allCases{WavePreset::triangle, WavePreset::soft, WavePreset::hollow};

constexpr std::string_view rawValue(WavePreset w) {
  switch (w) {
    case WavePreset::triangle: return "triangle";
    case WavePreset::soft: return "soft";
    case WavePreset::hollow: return "hollow";
  }
  return "";
}

constexpr std::string_view label(WavePreset w) {
  switch (w) {
    case WavePreset::triangle: return "TRIANGLE";
    case WavePreset::soft: return "SOFT";
    case WavePreset::hollow: return "HOLLOW";
  }
  return "";
}

constexpr std::optional<WavePreset> fromRaw(std::string_view raw) {
  for (const auto w : allCases)
    if (rawValue(w) == raw) return w;
  return std::nullopt;
}
}  // namespace wave_preset

}  // namespace varkoon
