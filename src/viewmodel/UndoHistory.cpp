/*
 * Keeps whole-song snapshots on two stacks and moves them between the two as the user undoes and
 * redoes. A running byte total is adjusted whenever a snapshot enters or leaves, so the memory cap
 * needs no recount. Each push, undo or redo ends by trimming to that cap, and the revision lets
 * callers detect that a step was recorded or taken.
 */
#include "viewmodel/UndoHistory.hpp"

#include <utility>

namespace varkoon {

size_t UndoHistory::snapshotBytes(const Project& project) {
  // Counts capacity rather than size, since reserved room takes memory too.
  size_t bytes = sizeof(Project) + project.channels.capacity() * sizeof(Channel);
  for (const auto& channel : project.channels)
    for (const auto& pattern : channel.patterns) bytes += pattern->notes.capacity() * sizeof(Note);
  return bytes;
}

void UndoHistory::push(Project snapshot) {
  ++revision_;
  // Measured before the move, which may leave the snapshot empty.
  bytes_ += snapshotBytes(snapshot);
  undo_.push_back(std::move(snapshot));
  // One push adds one step, so dropping one is enough.
  if (undo_.size() > limits_.steps) dropOldest(undo_);
  while (!redo_.empty()) dropOldest(redo_);
  fitMemory();
}

std::optional<Project> UndoHistory::undo(const Project& current) {
  auto previous = take(undo_, redo_, current);
  fitMemory();
  return previous;
}

std::optional<Project> UndoHistory::redo(const Project& current) {
  auto next = take(redo_, undo_, current);
  fitMemory();
  return next;
}

void UndoHistory::clear() {
  undo_.clear();
  redo_.clear();
  bytes_ = 0;
  ++revision_;
}

std::optional<Project> UndoHistory::take(Stack& from, Stack& to, const Project& current) {
  if (from.empty()) return std::nullopt;
  ++revision_;
  Project taken = std::move(from.back());
  from.pop_back();
  bytes_ -= snapshotBytes(taken);
  to.push_back(current);
  // Measures the stored copy, whose capacities may differ from those of current; dropOldest later
  // subtracts what the stored one holds.
  bytes_ += snapshotBytes(to.back());
  return taken;
}

void UndoHistory::dropOldest(Stack& stack) {
  bytes_ -= snapshotBytes(stack.front());
  stack.pop_front();
}

// The undo steps furthest back go first, then the redo steps furthest ahead.
void UndoHistory::fitMemory() {
  while (bytes_ > limits_.bytes && undo_.size() > 1) dropOldest(undo_);
  while (bytes_ > limits_.bytes && redo_.size() > 1) dropOldest(redo_);
}

}  // namespace varkoon
