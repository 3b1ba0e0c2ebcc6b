#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "model/GridDivision.hpp"

namespace varkoon {

// How far step entry moves for each note; the raw value is the step in
// ticks, 0 for the grid's own step.
enum class StepLength { grid = 0, sixteenth = 1, eighth = 2, quarter = 4, half = 8, bar = 16 };

namespace step_length {
inline constexpr std::array allCases{StepLength::grid, StepLength::sixteenth, StepLength::eighth,
                                     StepLength::quarter, StepLength::half, StepLength::bar};

constexpr int64_t rawValue(StepLength l) { return static_cast<int64_t>(l); }

constexpr std::string_view label(StepLength l) {
  switch (l) {
    case StepLength::grid: return "Grid";
    case StepLength::sixteenth: return "1/16";
    case StepLength::eighth: return "1/8";
    case StepLength::quarter: return "1/4";
    case StepLength::half: return "1/2";
    case StepLength::bar: return "1 bar";
  }
  return "";
}

constexpr std::optional<StepLength> fromRaw(int64_t raw) {
  for (const auto l : allCases)
    if (rawValue(l) == raw) return l;
  return std::nullopt;
}

constexpr int64_t ticks(StepLength l, GridDivision grid) {
  return l == StepLength::grid ? grid_division::rawValue(grid) : rawValue(l);
}
}  // namespace step_length

}  // namespace varkoon
