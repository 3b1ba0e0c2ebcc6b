/*
 * Splits a pitch into octave and pitch class: 61 gives 5 and 1, hence C#4.
 */
#include "model/PitchRange.hpp"

namespace varkoon::pitch_range {

std::string name(int64_t pitch) {
  const int64_t octave = pitch / 12;
  int64_t pitchClass = pitch - 12 * octave;
  if (pitchClass < 0) pitchClass += 12;
  return std::string(names[static_cast<size_t>(pitchClass)]) + std::to_string(octave - 1);
}

}  // namespace varkoon::pitch_range
