#include "import/MonoPriority.hpp"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <set>
#include <utility>

namespace varkoon {
namespace {

// The larger key wins; of equal keys, the later note in the file's order.
int64_t rank(const GridNote& n, MonoPriority priority) {
  switch (priority) {
    case MonoPriority::newest: return n.start;
    case MonoPriority::highest:
    case MonoPriority::top: return n.pitch;
    case MonoPriority::lowest:
    case MonoPriority::bottom: return -n.pitch;
  }
  return 0;
}

std::vector<size_t> orderedBy(const std::vector<GridNote>& notes, int64_t GridNote::*field) {
  std::vector<size_t> order(notes.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return notes[a].*field < notes[b].*field; });
  return order;
}

// Of the notes starting together the best sounds, until it ends or the next
// start cuts it short.
MonoLine startLine(const std::vector<GridNote>& notes, MonoPriority priority) {
  const auto byStart = orderedBy(notes, &GridNote::start);
  MonoLine line;
  for (size_t i = 0, next = 0; i < byStart.size(); i = next) {
    size_t best = byStart[i];
    for (next = i; next < byStart.size() && notes[byStart[next]].start == notes[best].start; ++next)
      if (rank(notes[byStart[next]], priority) >= rank(notes[best], priority)) best = byStart[next];
    GridNote n = notes[best];
    if (next < byStart.size()) n.end = std::min(n.end, notes[byStart[next]].start);
    line.notes.push_back(n);
    line.leftOut += static_cast<int64_t>(next - i - 1);
  }
  return line;
}

// The held note of the highest rank sounds; one that lost a stretch sounds
// again from where it wins once more (as a mono synthesizer returns to a held
// key). A sweep over the times where notes start or end, with the sounding
// notes held in rank order, so that even a file of thousands of held notes
// takes n log n steps.
MonoLine heldLine(const std::vector<GridNote>& notes, MonoPriority priority) {
  const auto byStart = orderedBy(notes, &GridNote::start);
  const auto byEnd = orderedBy(notes, &GridNote::end);
  std::vector<int64_t> bounds;
  bounds.reserve(2 * notes.size());
  for (const GridNote& n : notes) {
    bounds.push_back(n.start);
    bounds.push_back(n.end);
  }
  std::sort(bounds.begin(), bounds.end());
  bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());

  MonoLine result;
  std::vector<GridNote>& line = result.notes;
  std::vector<bool> sounded(notes.size(), false);
  std::set<std::pair<int64_t, size_t>> sounding;
  size_t started = 0, ended = 0;
  constexpr size_t silence = SIZE_MAX;
  size_t playing = silence;
  for (size_t b = 0; b + 1 < bounds.size(); ++b) {
    const int64_t from = bounds[b];
    for (; ended < byEnd.size() && notes[byEnd[ended]].end <= from; ++ended)
      sounding.erase({rank(notes[byEnd[ended]], priority), byEnd[ended]});
    for (; started < byStart.size() && notes[byStart[started]].start <= from; ++started)
      if (notes[byStart[started]].end > from) sounding.insert({rank(notes[byStart[started]], priority), byStart[started]});
    if (sounding.empty()) {
      playing = silence;
      continue;
    }
    const size_t winner = sounding.rbegin()->second;
    sounded[winner] = true;
    if (playing == winner && line.back().end == from) {
      line.back().end = bounds[b + 1];
    } else {
      GridNote& part = line.emplace_back(notes[winner]);
      part.start = from;
      part.end = bounds[b + 1];
      playing = winner;
    }
  }
  result.leftOut = std::count(sounded.begin(), sounded.end(), false);
  return result;
}

}  // namespace

MonoLine monoLine(const std::vector<GridNote>& notes, MonoPriority priority) {
  return priority == MonoPriority::top || priority == MonoPriority::bottom ? startLine(notes, priority)
                                                                            : heldLine(notes, priority);
}

}  // namespace varkoon
