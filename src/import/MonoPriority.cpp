#include "import/MonoPriority.hpp"

#include <algorithm>
#include <cstdint>
#include <numeric>

namespace varkoon {
namespace {

// Whether a beats b; of equals, the later in the file's order.
bool beats(const GridNote& a, size_t ai, const GridNote& b, size_t bi, MonoPriority priority) {
  switch (priority) {
    case MonoPriority::newest:
      if (a.start != b.start) return a.start > b.start;
      break;
    case MonoPriority::highest:
      if (a.pitch != b.pitch) return a.pitch > b.pitch;
      break;
    case MonoPriority::lowest:
      if (a.pitch != b.pitch) return a.pitch < b.pitch;
      break;
  }
  return ai > bi;
}

}  // namespace

std::vector<GridNote> monoLine(const std::vector<GridNote>& notes, MonoPriority priority) {
  std::vector<size_t> byStart(notes.size());
  std::iota(byStart.begin(), byStart.end(), size_t{0});
  std::stable_sort(byStart.begin(), byStart.end(), [&](size_t a, size_t b) { return notes[a].start < notes[b].start; });
  std::vector<int64_t> bounds;
  bounds.reserve(2 * notes.size());
  for (const GridNote& n : notes) {
    bounds.push_back(n.start);
    bounds.push_back(n.end);
  }
  std::sort(bounds.begin(), bounds.end());
  bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());

  std::vector<GridNote> line;
  std::vector<size_t> active;
  size_t next = 0;
  constexpr size_t silence = SIZE_MAX;
  size_t playing = silence;
  for (size_t b = 0; b + 1 < bounds.size(); ++b) {
    const int64_t from = bounds[b];
    std::erase_if(active, [&](size_t i) { return notes[i].end <= from; });
    while (next < byStart.size() && notes[byStart[next]].start <= from) active.push_back(byStart[next++]);
    std::optional<size_t> winner;
    for (const size_t i : active)
      if (!winner || beats(notes[i], i, notes[*winner], *winner, priority)) winner = i;
    if (!winner) {
      playing = silence;
      continue;
    }
    if (playing == *winner && line.back().end == from) {
      line.back().end = bounds[b + 1];
    } else {
      line.push_back({from, bounds[b + 1], notes[*winner].pitch, notes[*winner].velocity});
      playing = *winner;
    }
  }
  return line;
}

}  // namespace varkoon
