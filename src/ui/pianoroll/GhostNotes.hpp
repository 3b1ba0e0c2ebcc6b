#pragma once
// The faint copies of the other melodic channels' notes drawn under the
// selected channel's own notes. The noise channel's notes are never ghosts,
// and the drum layout shows none.
#include <cstdint>
#include <span>
#include <vector>

#include "model/Project.hpp"

namespace varkoon {

struct GhostPattern {
  ChannelKind kind;
  std::span<const Note> notes;
};

// The other channels' patterns in the same slot as the edited one, in
// channel order. The painter walks their notes in place instead of copying
// thousands at every paint.
std::vector<GhostPattern> ghostPatterns(const Project& project, size_t selectedChannelIndex, size_t slot = 0);

}  // namespace varkoon
