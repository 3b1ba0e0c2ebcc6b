#include "model/NoteBounds.hpp"

#include <algorithm>

#include "model/Project.hpp"

namespace varkoon {

NoteBounds NoteBounds::of(const Project& project, ChannelKind kind) {
  return {.totalTicks = project.totalTicks(),
          .gridStep = std::max<int64_t>(grid_division::rawValue(project.grid), 1),
          .lowestPitch = pitch_range::lowestFor(kind),
          .highestPitch = pitch_range::highestFor(kind),
          .kind = kind};
}

}  // namespace varkoon
