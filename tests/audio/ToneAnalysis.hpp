#pragma once
#include <cmath>
#include <cstddef>
#include <vector>

namespace varkoon::testkit {

// The frequency a signal's zero crossings give over frames [from, from + count):
// half the crossings per second, measured between the first and the last one.
inline double zeroCrossingRate(const std::vector<float>& s, size_t from, size_t count, double sampleRate) {
  size_t first = 0, last = 0, crossings = 0;
  for (size_t i = from + 1; i < from + count && i < s.size(); ++i) {
    if ((s[i - 1] < 0) == (s[i] < 0)) continue;
    if (crossings++ == 0) first = i;
    last = i;
  }
  if (crossings < 2) return 0;
  return static_cast<double>(crossings - 1) / static_cast<double>(last - first) * sampleRate / 2;
}

inline double equalTemperament(int pitch) { return 440.0 * std::exp2((pitch - 69) / 12.0); }

// Index of the first sample at or after `from` that is not 0, or s.size().
inline size_t firstSound(const std::vector<float>& s, size_t from = 0) {
  for (size_t i = from; i < s.size(); ++i)
    if (s[i] != 0) return i;
  return s.size();
}

// Index one past the last sample that is not 0, or 0.
inline size_t endOfSound(const std::vector<float>& s) {
  for (size_t i = s.size(); i > 0; --i)
    if (s[i - 1] != 0) return i;
  return 0;
}

}  // namespace varkoon::testkit
