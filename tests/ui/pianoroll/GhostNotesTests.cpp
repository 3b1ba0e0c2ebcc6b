#include "ui/pianoroll/GhostNotes.hpp"

#include <gtest/gtest.h>

#include "ui/pianoroll/support/PianoRollFixture.hpp"
#include "ui/widgets/Palette.hpp"

namespace varkoon {
namespace {

using testing::makeNote;

Project songWithNotesEverywhere() {
  Project project;
  for (size_t i = 0; i < project.channels.size(); ++i) {
    project.channels[i].notesToEdit(0) = {makeNote(60 + static_cast<int64_t>(i), 0, 1),
                                 makeNote(70 + static_cast<int64_t>(i), 4, 2)};
  }
  return project;
}

TEST(GhostNotes, AreTheOtherMelodicChannelsNotesInTheirAccents) {
  const Project project = songWithNotesEverywhere();
  const auto ghosts = ghostNotes(project, 0);
  ASSERT_EQ(ghosts.size(), 4u);
  const Note expected[] = {project.channels[1].pattern(0).notes[0], project.channels[1].pattern(0).notes[1],
                           project.channels[2].pattern(0).notes[0], project.channels[2].pattern(0).notes[1]};
  const QColor colors[] = {Palette::accent(ChannelKind::pulse2), Palette::accent(ChannelKind::pulse2),
                           Palette::accent(ChannelKind::wave), Palette::accent(ChannelKind::wave)};
  for (size_t i = 0; i < ghosts.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ghosts[i].note, expected[i]);
    EXPECT_EQ(ghosts[i].color, colors[i]);
  }
  const auto fromWave = ghostNotes(project, 2);
  ASSERT_EQ(fromWave.size(), 4u);
  EXPECT_EQ(fromWave[0].note, project.channels[0].pattern(0).notes[0]);
  EXPECT_EQ(fromWave[2].note, project.channels[1].pattern(0).notes[0]);
}

TEST(GhostNotes, TheDrumLayoutShowsNone) { EXPECT_TRUE(ghostNotes(songWithNotesEverywhere(), 3).empty()); }

}  // namespace
}  // namespace varkoon
