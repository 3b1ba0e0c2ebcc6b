#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "model/EnvelopeShape.hpp"
#include "model/Pattern.hpp"

namespace varkoon {

// One row of the noise channel: a noise-channel note's pitch names its row.
// The noise is the chip's shift register, 15 bits wide or 7 (a metallic,
// pitched loop), clocked at `clock` shifts per second, gliding to `clockEnd`
// over `glide` seconds. The sound attacks at once and falls from `level` to
// silence in `decay` seconds whatever the note's length; a `length` stops it
// sooner.
struct DrumSound {
  static constexpr size_t maxRows = 15;
  static constexpr size_t maxNameLength = Pattern::maxNameLength;  // bytes
  static constexpr EnvelopeShape::Range clockRange{16, 524288};
  static constexpr EnvelopeShape::Range glideRange{0, 2};
  static constexpr EnvelopeShape::Range levelRange{0, 1};
  static constexpr EnvelopeShape::Range decayRange{0.01, 5};
  static constexpr EnvelopeShape::Range lengthRange{0.004, 5};

  std::string name = "DRUM";
  bool shortWidth = false;
  double clock = 6000;
  double clockEnd = 6000;
  double glide = 0.01;
  double level = 0.8;
  double decay = 0.3;
  std::optional<double> length{};

  // Every value brought into its range.
  DrumSound clamped() const;

  // Kick, snare, hat and noise: the rows every noise channel had before the
  // set was editable.
  static const std::vector<DrumSound>& defaultSet();

  friend bool operator==(const DrumSound&, const DrumSound&) = default;
};

}  // namespace varkoon
