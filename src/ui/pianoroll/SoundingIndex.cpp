/*
 * Compares the notes with a stored copy of their starts and lengths, and computes the sounding
 * ends again only when one of those differs. A changed count rebuilds everything. Otherwise the
 * stored places are updated first, because mendOrder sorts by them, and the new ends are then
 * computed from the mended order.
 */
#include "ui/pianoroll/SoundingIndex.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

#include "audio/SoundingEnd.hpp"

namespace varkoon {

std::optional<std::vector<size_t>> SoundingIndex::refresh(std::span<const Note> notes) {
  if (notes.size() != places_.size()) {
    places_.clear();
    for (const Note& note : notes) places_.push_back({note.start, note.length});
    order_ = startOrder(notes);
    ends_ = soundingEnds(notes, order_);
    return std::nullopt;
  }
  std::vector<size_t> moved;
  bool placed = false;
  for (size_t i = 0; i < notes.size(); ++i) {
    Place& place = places_[i];
    // Indices are gathered in ascending order, which the binary search in mendOrder needs. A note
    // that only changed length keeps its place in the order, so it is left out here but still sets
    // `placed`.
    if (place.start != notes[i].start) moved.push_back(i);
    if (place.start == notes[i].start && place.length == notes[i].length) continue;
    place = {notes[i].start, notes[i].length};
    placed = true;
  }
  std::vector<size_t> changed;
  if (!placed) return changed;
  mendOrder(moved);
  std::vector<int64_t> ends = soundingEnds(notes, order_);
  for (size_t i = 0; i < ends.size(); ++i)
    if (ends[i] != ends_[i]) changed.push_back(i);
  ends_ = std::move(ends);
  return changed;
}

// The notes that kept their start keep their order; the moved ones are
// sorted on their own and merged in, as a stable sort by start would place them.
void SoundingIndex::mendOrder(const std::vector<size_t>& moved) {
  if (moved.empty()) return;
  // Equal starts are ordered by index. With starts 0, 48, 48, moving note 0 to 48 leaves 1, 2 in
  // the order, and the merge gives 0, 1, 2.
  const auto before = [&](size_t a, size_t b) {
    return std::pair(places_[a].start, a) < std::pair(places_[b].start, b);
  };
  std::erase_if(order_, [&](size_t i) { return std::binary_search(moved.begin(), moved.end(), i); });
  std::vector<size_t> placedAgain = moved;
  std::sort(placedAgain.begin(), placedAgain.end(), before);
  std::vector<size_t> merged;
  merged.reserve(places_.size());
  std::merge(order_.begin(), order_.end(), placedAgain.begin(), placedAgain.end(), std::back_inserter(merged), before);
  order_ = std::move(merged);
}

}  // namespace varkoon
