#include <algorithm>

#include "import/ImportedSong.hpp"

namespace varkoon::midi_import {

// The document model holds one looping pattern, so the slots are written out
// one after another into it, as long as its longest length allows.
Project projectOf(const ImportedSong& song) {
  Project project;
  project.tempo = song.tempo;
  const int64_t bars = static_cast<int64_t>(song.order.size()) * song.patternBars;
  const auto option = std::find_if(Project::barOptions.begin(), Project::barOptions.end(), [&](int64_t b) { return b >= bars; });
  project.bars = option == Project::barOptions.end() ? Project::barOptions.back() : *option;
  const int64_t length = song.patternBars * stepsPerBar;
  for (size_t s = 0; s < song.order.size(); ++s)
    for (size_t c = 0; c < 4; ++c) {
      if (!song.order[s][c]) continue;
      for (Note note : song.patterns[c][static_cast<size_t>(*song.order[s][c])]) {
        note.id = Uuid::random();
        note.start += static_cast<int64_t>(s) * length;
        project.channels[c].notes.push_back(note);
      }
    }
  project.clampNotes();
  return project;
}

}  // namespace varkoon::midi_import
