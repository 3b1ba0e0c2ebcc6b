#pragma once
// The faint copies of the other melodic channels' notes drawn under the
// selected channel's own notes. The noise channel's notes are never ghosts,
// and the drum layout shows none.
#include <QColor>
#include <cstdint>
#include <functional>
#include <vector>

#include "model/Note.hpp"
#include "model/Project.hpp"

namespace varkoon {

struct Ghost {
  Note note;
  QColor color;
};

std::vector<Ghost> ghostNotes(const Project& project, int64_t selectedChannelIndex);

// The indices of the channels whose notes are the ghosts, in list order: ghostNotes() is
// their notes one after the other. The painter walks these instead of
// copying thousands of notes at every paint.
std::vector<int64_t> ghostChannels(const Project& project, int64_t selectedChannelIndex);

}  // namespace varkoon
