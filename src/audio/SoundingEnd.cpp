/*
 * Finds the tick where each note of a one-voice channel stops. Positions are sorted instead of the
 * notes, so the walk goes by start while each end lands at its own note's index.
 */
#include "audio/SoundingEnd.hpp"

#include <algorithm>
#include <numeric>

namespace varkoon {

std::vector<int64_t> soundingEnds(std::span<const Note> notes) { return soundingEnds(notes, startOrder(notes)); }

std::vector<size_t> startOrder(std::span<const Note> notes) {
  std::vector<size_t> order(notes.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return notes[a].start < notes[b].start; });
  return order;
}

std::vector<int64_t> soundingEnds(std::span<const Note> notes, std::span<const size_t> order) {
  std::vector<int64_t> ends(notes.size());
  for (size_t i = 0; i < order.size(); ++i) {
    const Note& note = notes[order[i]];
    // A length below 1 counts as one tick, so the clamp's bounds stay in order. A note at 10 of
    // length 5 ends at 12 if the next starts at 12, and at 15 if it starts at 20.
    const int64_t end = note.start + std::max<int64_t>(note.length, 1);
    // The next in start order, listed later on the same tick, takes the voice from it.
    ends[order[i]] = i + 1 < order.size() ? std::clamp(notes[order[i + 1]].start, note.start, end) : end;
  }
  return ends;
}

}  // namespace varkoon
