#include "ui/pianoroll/GhostNotes.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace varkoon {
namespace {

// The indices of the ghost channels for each selected channel.
TEST(GhostNotes, AreTheOtherMelodicChannelsAndNoneInTheDrumLayout) {
  const Project project;
  const std::vector<size_t> expected[] = {{1, 2}, {0, 2}, {0, 1}, {}};
  for (size_t selected = 0; selected < project.channels.size(); ++selected) {
    SCOPED_TRACE(selected);
    std::vector<size_t> indices;
    for (const Channel& channel : ghostChannels(project, static_cast<int64_t>(selected)))
      indices.push_back(static_cast<size_t>(&channel - project.channels.data()));
    EXPECT_EQ(indices, expected[selected]);
  }
}

}  // namespace
}  // namespace varkoon
