#pragma once
// The faint copies of the other melodic channels' notes drawn under the
// selected channel's own notes. The noise channel's notes are never ghosts,
// and the drum layout shows none.
#include <QColor>
#include <cstdint>
#include <vector>

#include "model/Note.hpp"
#include "model/Project.hpp"

namespace varkoon {

struct Ghost {
  Note note;
  QColor color;
};

std::vector<Ghost> ghostNotes(const Project& project, int64_t selectedChannelIndex);

}  // namespace varkoon
