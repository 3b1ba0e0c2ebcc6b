#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace varkoon {

// Snap step for placing notes; the raw value is the step in ticks.
enum class GridDivision { quarter = 4, eighth = 2, sixteenth = 1 };

namespace grid_division {
inline constexpr std::array allCases{GridDivision::quarter, GridDivision::eighth,
                                     GridDivision::sixteenth};

constexpr int64_t rawValue(GridDivision g) { return static_cast<int64_t>(g); }

constexpr std::string_view label(GridDivision g) {
  switch (g) {
    case GridDivision::quarter: return "1/4";
    case GridDivision::eighth: return "1/8";
    case GridDivision::sixteenth: return "1/16";
  }
  return "";
}

constexpr std::optional<GridDivision> fromRaw(int64_t raw) {
  for (const auto g : allCases)
    if (rawValue(g) == raw) return g;
  return std::nullopt;
}
}  // namespace grid_division

}  // namespace varkoon
