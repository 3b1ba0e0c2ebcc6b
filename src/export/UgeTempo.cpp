/*
 * Splits a tempo into whole ticks a row by subtracting rounded running totals, so rounding errors
 * do not add up.
 */
#include "export/UgeTempo.hpp"

#include <algorithm>
#include <cmath>

namespace varkoon::uge {

RowSpeeds::RowSpeeds(double rate, int64_t tempo)
    : exact_(rate * 15 / static_cast<double>(std::max<int64_t>(tempo, 1))) {}

int32_t RowSpeeds::at(int64_t row) const {
  const auto r = static_cast<double>(row);
  // At 7.5 ticks a row the totals 8, 15 and 23 give rows of 8, 7 and 8.
  const auto ticks = std::llround((r + 1) * exact_) - std::llround(r * exact_);
  return static_cast<int32_t>(std::clamp<long long>(ticks, 1, 255));
}

}  // namespace varkoon::uge
