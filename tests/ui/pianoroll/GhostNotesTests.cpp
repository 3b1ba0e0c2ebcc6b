/*
 * Pins down what ghostPatterns returns for a selected channel: the patterns of the other melodic
 * channels in channel order, and nothing when the drums are selected. Both tests use a song where
 * every channel has notes, so an empty pattern can't hide a wrong choice.
 */
#include "ui/pianoroll/GhostNotes.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "ui/pianoroll/support/PianoRollFixture.hpp"

namespace varkoon {
namespace {

using testkit::makeNote;

// Pitches rise with the channel index: channel 0 gets 60 and 70, channel 2 gets 62 and 72. A note
// thus tells which channel it came from.
Project songWithNotesEverywhere() {
  Project project;
  for (size_t i = 0; i < project.channels.size(); ++i) {
    project.channels[i].notesToEdit(0) = {makeNote(60 + static_cast<int64_t>(i), 0, 1),
                                          makeNote(70 + static_cast<int64_t>(i), 4, 2)};
  }
  return project;
}

// The kinds of the ghost patterns for each selected channel.
TEST(GhostNotes, AreTheOtherMelodicChannelsAndNoneInTheDrumLayout) {
  const Project project = songWithNotesEverywhere();
  // Indexed by the selected channel; the order within a row counts.
  const std::vector<ChannelKind> expected[] = {{ChannelKind::pulse2, ChannelKind::wave},
                                               {ChannelKind::pulse1, ChannelKind::wave},
                                               {ChannelKind::pulse1, ChannelKind::pulse2},
                                               {}};
  for (size_t selected = 0; selected < project.channels.size(); ++selected) {
    SCOPED_TRACE(selected);
    std::vector<ChannelKind> kinds;
    for (const GhostPattern& ghost : ghostPatterns(project, static_cast<int64_t>(selected))) kinds.push_back(ghost.kind);
    EXPECT_EQ(kinds, expected[selected]);
  }
}

TEST(GhostNotes, AreTheOtherMelodicChannelsNotesInPlace) {
  const Project project = songWithNotesEverywhere();
  const auto ghosts = ghostPatterns(project, 0);
  ASSERT_EQ(ghosts.size(), 2u);
  // Equal addresses show that a ghost refers to the project's own notes, so the project must
  // outlive it.
  EXPECT_EQ(ghosts[0].notes.data(), project.channels[1].pattern(0).notes.data());
  EXPECT_EQ(ghosts[1].notes.data(), project.channels[2].pattern(0).notes.data());
  for (const GhostPattern& ghost : ghosts) EXPECT_EQ(ghost.notes.size(), 2u);
  const auto fromWave = ghostPatterns(project, 2);
  ASSERT_EQ(fromWave.size(), 2u);
  EXPECT_EQ(fromWave[0].notes[0], project.channels[0].pattern(0).notes[0]);
  EXPECT_EQ(fromWave[1].notes[0], project.channels[1].pattern(0).notes[0]);
}

}  // namespace
}  // namespace varkoon
