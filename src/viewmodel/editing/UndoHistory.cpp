/*
 * Keeps whole-song snapshots on an undo side and a redo side, with a running byte total that
 * follows each one in and out. Undo and redo share one routine that pops from one side and pushes
 * the current song onto the other. Songs and focuses are pushed and popped in pairs, so equal
 * positions belong together.
 */
#include "viewmodel/editing/UndoHistory.hpp"

#include <utility>

namespace varkoon {

size_t UndoHistory::snapshotBytes(const Project& project) {
  size_t bytes = sizeof(Project) + project.channels.capacity() * sizeof(Channel);
  for (const auto& channel : project.channels)
    for (const auto& pattern : channel.patterns) bytes += pattern->notes.capacity() * sizeof(Note);
  return bytes;
}

void UndoHistory::push(Project snapshot, Focus focus) {
  ++revision_;
  // Measured before the move below, which takes the contents out of `snapshot`.
  bytes_ += snapshotBytes(snapshot);
  undo_.songs.push_back(std::move(snapshot));
  undo_.focus.push_back(std::move(focus));
  // One push adds one step, so one drop is enough. Redo needs no such check: a step taken leaves
  // the two sides' total count unchanged.
  if (undo_.songs.size() > limits_.steps) dropOldest(undo_);
  while (!redo_.songs.empty()) dropOldest(redo_);
  fitMemory();
}

std::optional<UndoHistory::Step> UndoHistory::undo(const Project& current, Focus focus) {
  auto previous = take(undo_, redo_, current, std::move(focus));
  fitMemory();
  return previous;
}

std::optional<UndoHistory::Step> UndoHistory::redo(const Project& current, Focus focus) {
  auto next = take(redo_, undo_, current, std::move(focus));
  fitMemory();
  return next;
}

void UndoHistory::clear() {
  undo_ = {};
  redo_ = {};
  bytes_ = 0;
  ++revision_;
}

// An empty `from` returns before the revision or either side changes.
std::optional<UndoHistory::Step> UndoHistory::take(Side& from, Side& to, const Project& current, Focus focus) {
  if (from.songs.empty()) return std::nullopt;
  ++revision_;
  Step taken{std::move(from.songs.back()), std::move(from.focus.back())};
  from.songs.pop_back();
  from.focus.pop_back();
  bytes_ -= snapshotBytes(taken.song);
  to.songs.push_back(current);
  to.focus.push_back(std::move(focus));
  // Measures the stored copy, since its vectors may have other capacities than those of `current`.
  bytes_ += snapshotBytes(to.songs.back());
  return taken;
}

void UndoHistory::dropOldest(Side& side) {
  bytes_ -= snapshotBytes(side.songs.front());
  side.songs.pop_front();
  side.focus.pop_front();
}

// The undo steps furthest back go first, then the redo steps furthest ahead.
void UndoHistory::fitMemory() {
  while (bytes_ > limits_.bytes && undo_.songs.size() > 1) dropOldest(undo_);
  while (bytes_ > limits_.bytes && redo_.songs.size() > 1) dropOldest(redo_);
}

}  // namespace varkoon
