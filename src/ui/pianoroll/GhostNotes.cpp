#include "ui/pianoroll/GhostNotes.hpp"

#include "ui/widgets/Palette.hpp"

namespace varkoon {

std::vector<int64_t> ghostChannels(const Project& project, int64_t selectedChannelIndex) {
  std::vector<int64_t> result;
  const auto& channels = project.channels;
  if (channels.at(static_cast<size_t>(selectedChannelIndex)).kind == ChannelKind::noise) return result;
  for (size_t i = 0; i < channels.size(); ++i)
    if (static_cast<int64_t>(i) != selectedChannelIndex && channels[i].kind != ChannelKind::noise)
      result.push_back(static_cast<int64_t>(i));
  return result;
}

std::vector<Ghost> ghostNotes(const Project& project, int64_t selectedChannelIndex) {
  std::vector<Ghost> ghosts;
  for (const int64_t index : ghostChannels(project, selectedChannelIndex)) {
    const Channel& channel = project.channels[static_cast<size_t>(index)];
    for (const Note& note : channel.notes) ghosts.push_back({note, Palette::accent(channel.kind)});
  }
  return ghosts;
}

}  // namespace varkoon
