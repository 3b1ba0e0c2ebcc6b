#pragma once
// The faint copies of the other melodic channels' notes drawn under the
// selected channel's own notes. The noise channel's notes are never ghosts,
// and the drum layout shows none.
#include <cstdint>
#include <functional>
#include <vector>

#include "model/Project.hpp"

namespace varkoon {

// The channels whose notes are the ghosts, in list order. The painter walks
// their notes in place instead of copying thousands at every paint.
std::vector<std::reference_wrapper<const Channel>> ghostChannels(const Project& project, int64_t selectedChannelIndex);

}  // namespace varkoon
