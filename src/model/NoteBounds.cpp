/*
 * Gathers from a project the limits that the notes of one channel must keep.
 */
#include "model/NoteBounds.hpp"

#include <algorithm>

#include "model/Project.hpp"

namespace varkoon {

namespace {

// The top of the melodic range, or the noise channel's last drum row.
int64_t topPitch(const Channel& channel) {
  if (channel_kind::isMelodic(channel.kind)) return pitch_range::highest;
  // Rows count from 0, so a set of four drums has its top at 3.
  return static_cast<int64_t>(channel.drumSet().size()) - 1;
}

}  // namespace

NoteBounds NoteBounds::of(const Project& project, ChannelKind kind) {
  // The kind's numeric value is the index, so the channels must stand in that order, with this one
  // present.
  const Channel& channel = project.channels[static_cast<size_t>(kind)];
  return {.totalTicks = project.totalTicks(),
          .gridStep = std::max<int64_t>(grid_division::rawValue(project.grid), 1),
          .lowestPitch = pitch_range::lowestFor(kind),
          .highestPitch = topPitch(channel),
          .kind = kind,
          .furtherInstruments = channel_kind::isMelodic(kind) ? static_cast<int64_t>(channel.instruments.size()) : 0};
}

}  // namespace varkoon
