#include "ui/pianoroll/GhostNotes.hpp"


namespace varkoon {

std::vector<std::reference_wrapper<const Channel>> ghostChannels(const Project& project, int64_t selectedChannelIndex) {
  std::vector<std::reference_wrapper<const Channel>> result;
  const auto& channels = project.channels;
  if (channels.at(static_cast<size_t>(selectedChannelIndex)).kind == ChannelKind::noise) return result;
  for (size_t i = 0; i < channels.size(); ++i)
    if (static_cast<int64_t>(i) != selectedChannelIndex && channels[i].kind != ChannelKind::noise)
      result.emplace_back(channels[i]);
  return result;
}

}  // namespace varkoon
