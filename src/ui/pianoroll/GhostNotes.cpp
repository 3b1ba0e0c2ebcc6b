/*
 * Gathers views into the project's own notes, so the result must be used before those notes are
 * next edited.
 */
#include "ui/pianoroll/GhostNotes.hpp"

namespace varkoon {

std::vector<GhostPattern> ghostPatterns(const Project& project, size_t selectedChannelIndex, size_t slot) {
  std::vector<GhostPattern> result;
  const auto& channels = project.channels;
  if (channels.at(selectedChannelIndex).kind == ChannelKind::noise) return result;
  // A channel with no pattern in this slot is skipped.
  for (size_t i = 0; i < channels.size(); ++i)
    if (i != selectedChannelIndex && channels[i].kind != ChannelKind::noise)
      if (const Pattern* pattern = project.cellPattern(slot, i)) result.push_back({channels[i].kind, pattern->notes});
  return result;
}

}  // namespace varkoon
