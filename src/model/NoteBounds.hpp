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
  int64_t highestPitch = pitch_range::highest;  // on the noise channel its last drum row
  ChannelKind kind = ChannelKind::pulse1;  // whether its notes take effects
  int64_t furtherInstruments = 0;          // the instruments past the channel's own a note may name

  static NoteBounds of(const Project& project, ChannelKind kind);
  bool holdsPitch(int64_t pitch) const { return pitch >= lowestPitch && pitch <= highestPitch; }
};

}  // namespace varkoon
