#include <algorithm>
#include <string>

#include "import/ImportedSong.hpp"

namespace varkoon::midi_import {

// Each channel gets the import's patterns in order; a channel the import left
// silent keeps its one empty pattern in every slot, so that a song of one
// slot is the plain single-pattern kind.
Project projectOf(const ImportedSong& song) {
  Project project;
  project.tempo = song.tempo;
  project.bars = song.patternBars;
  project.order.assign(std::max<size_t>(song.order.size(), 1), Slot{});
  for (size_t c = 0; c < project.channels.size(); ++c) {
    const auto& patterns = song.patterns[c];
    if (patterns.empty()) continue;
    auto& channel = project.channels[c];
    for (size_t i = 1; i < song.programs[c].size(); ++i) {
      Instrument sound = channel.instrument(0);
      sound.name = "PROGRAM " + std::to_string(song.programs[c][i] + 1);  // as players number them
      channel.instruments.push_back(std::move(sound));
    }
    channel.patterns.clear();
    for (const auto& notes : patterns) {
      Pattern pattern{project.nextPatternName(c), notes};
      for (Note& n : pattern.notes) n.id = Uuid::random();
      channel.patterns.push_back(std::make_shared<const Pattern>(std::move(pattern)));
    }
    for (size_t s = 0; s < song.order.size(); ++s) project.order[s].cells[c] = song.order[s][c];
  }
  project.loopStart = std::clamp<int64_t>(song.loopStart, 0, static_cast<int64_t>(project.order.size()) - 1);
  return project;
}

}  // namespace varkoon::midi_import
