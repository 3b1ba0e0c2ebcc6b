#pragma once
#include <cstdint>

#include "model/ChannelKind.hpp"
#include "model/PitchRange.hpp"

namespace varkoon {

struct Project;

// Where the notes of one channel may lie.
struct NoteBounds {
  int64_t totalTicks = 64;
  int64_t gridStep = 1;
  int64_t lowestPitch = pitch_range::lowest;  // on the noise channel the drums' raw values
  int64_t highestPitch = pitch_range::highest;
  ChannelKind kind = ChannelKind::pulse1;  // whether its notes take effects

  static NoteBounds of(const Project& project, ChannelKind kind);
  bool holdsPitch(int64_t pitch) const { return pitch >= lowestPitch && pitch <= highestPitch; }
};

}  // namespace varkoon
