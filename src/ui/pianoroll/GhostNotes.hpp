#pragma once
// The faint copies of the other melodic channels' notes drawn under the
// selected channel's own notes. The noise channel's notes are never ghosts,
// and the drum layout shows none.
#include <QColor>
#include <cstdint>
#include <span>
#include <vector>

#include "model/Note.hpp"
#include "model/Project.hpp"

namespace varkoon {

struct Ghost {
  Note note;
  QColor color;
};

// The other channels' patterns in the same slot as the edited one.
std::vector<Ghost> ghostNotes(const Project& project, int64_t selectedChannelIndex, size_t slot = 0);

struct GhostPattern {
  ChannelKind kind;
  std::span<const Note> notes;
};

// The patterns whose notes are the ghosts, in channel order: ghostNotes() is
// their notes one after the other. The painter walks these instead of
// copying thousands of notes at every paint.
std::vector<GhostPattern> ghostPatterns(const Project& project, int64_t selectedChannelIndex, size_t slot = 0);

}  // namespace varkoon
