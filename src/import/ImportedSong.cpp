#include "import/ImportedSong.hpp"

#include <algorithm>
#include <map>
#include <tuple>

namespace varkoon::midi_import {
namespace {

using Key = std::vector<std::tuple<int64_t, int64_t, int64_t, int64_t>>;

Key keyOf(const std::vector<Note>& notes) {
  Key key;
  for (const Note& n : notes) key.emplace_back(n.start, n.pitch, n.length, n.velocity);
  std::sort(key.begin(), key.end());
  return key;
}

// Each slot's window of the line, relative to the slot's start.
std::vector<std::vector<Note>> windows(const std::vector<GridNote>& line, int64_t length, size_t slots) {
  std::vector<std::vector<Note>> cut(slots);
  for (const GridNote& g : line)
    for (int64_t from = g.start; from < g.end;) {
      const int64_t slot = from / length;
      const int64_t to = std::min(g.end, (slot + 1) * length);
      Note note;
      note.pitch = g.pitch;
      note.start = from - slot * length;
      note.length = to - from;
      note.velocity = g.velocity;
      cut[static_cast<size_t>(slot)].push_back(note);
      from = to;
    }
  return cut;
}

}  // namespace

Imported buildSong(const ImportPlan& plan, const ImportSettings& settings) {
  Imported result;
  ImportedSong& song = result.song;
  song.patternBars = Project::isBarOption(settings.patternBars) ? settings.patternBars : 4;
  const int64_t length = song.patternBars * stepsPerBar;
  song.tempo = (result.report.tempo = tempoOf(plan.file)).tempo;
  std::array<ChannelLine, 4> lines;
  int64_t end = 0;
  for (const ChannelKind k : channel_kind::allCases) {
    const auto c = static_cast<size_t>(k);
    lines[c] = channelLine(plan, k, settings);
    result.report.notes[c] = static_cast<int64_t>(lines[c].notes.size());
    result.report.folded[c] = lines[c].folded;
    if (!lines[c].notes.empty()) end = std::max(end, lines[c].notes.back().end);
  }
  const auto slots = static_cast<size_t>(std::max<int64_t>((end + length - 1) / length, 1));
  song.order.resize(slots);
  for (size_t c = 0; c < 4; ++c) {
    std::map<Key, int64_t> known;
    const auto cut = windows(lines[c].notes, length, slots);
    for (size_t s = 0; s < slots; ++s) {
      if (cut[s].empty()) continue;
      const auto [it, added] = known.try_emplace(keyOf(cut[s]), static_cast<int64_t>(song.patterns[c].size()));
      if (added) song.patterns[c].push_back(cut[s]);
      song.order[s][c] = it->second;
    }
    result.report.patterns += static_cast<int64_t>(song.patterns[c].size());
  }
  result.report.slots = static_cast<int64_t>(slots);
  if (plan.file.loopStart) {
    const int64_t slot = stepOf(*plan.file.loopStart, plan.file.ticksPerQuarter) / length;
    if (slot < static_cast<int64_t>(slots)) song.loopStart = slot;
  }
  return result;
}

}  // namespace varkoon::midi_import
