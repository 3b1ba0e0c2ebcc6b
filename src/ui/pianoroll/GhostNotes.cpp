#include "ui/pianoroll/GhostNotes.hpp"

#include "ui/widgets/Palette.hpp"

namespace varkoon {

std::vector<Ghost> ghostNotes(const Project& project, int64_t selectedChannelIndex) {
  std::vector<Ghost> ghosts;
  const auto& channels = project.channels;
  if (channels.at(static_cast<size_t>(selectedChannelIndex)).kind == ChannelKind::noise) return ghosts;
  for (size_t i = 0; i < channels.size(); ++i) {
    const Channel& channel = channels[i];
    if (static_cast<int64_t>(i) == selectedChannelIndex || channel.kind == ChannelKind::noise) continue;
    for (const Note& note : channel.notes) ghosts.push_back({note, Palette::accent(channel.kind)});
  }
  return ghosts;
}

}  // namespace varkoon
