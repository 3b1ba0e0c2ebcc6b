#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

#include "model/Project.hpp"

namespace varkoon {

// The undo and redo history of whole-song snapshots. Each stack is oldest
// first, so its last entry is the next step to take. The history keeps at
// most `steps` undo steps, and at most `bytes` of snapshots in all, which no
// real song comes near: only a hostile document of a million notes makes the
// memory cap drop steps. Either cap drops the oldest steps first, but never
// the next one to undo or redo.
class UndoHistory {
 public:
  using Stack = std::deque<Project>;

  static constexpr size_t stepLimit = 200;
  static constexpr size_t byteLimit = size_t{512} << 20;
  struct Limits {
    size_t steps = stepLimit;
    size_t bytes = byteLimit;
  };

  UndoHistory() = default;
  explicit UndoHistory(Limits limits) : limits_(limits) {}

  // Records one undo step and empties the redo history.
  void push(Project snapshot);
  // Takes the last undo step, keeping `current` as the next redo step; none
  // when there is nothing to undo.
  std::optional<Project> undo(const Project& current);
  // Takes the last redo step, keeping `current` as the next undo step; none
  // when there is nothing to redo. The rest of the redo history stays.
  std::optional<Project> redo(const Project& current);
  void clear();

  const Stack& undoStack() const { return undo_; }
  const Stack& redoStack() const { return redo_; }
  bool canUndo() const { return !undo_.empty(); }
  bool canRedo() const { return !redo_.empty(); }
  size_t bytes() const { return bytes_; }
  // Changes with every step recorded, taken or cleared, and only then.
  uint64_t revision() const { return revision_; }

  // What one snapshot holds in memory, near enough for the cap.
  static size_t snapshotBytes(const Project& project);

 private:
  std::optional<Project> take(Stack& from, Stack& to, const Project& current);
  void dropOldest(Stack& stack);
  void fitMemory();

  Limits limits_;
  Stack undo_;
  Stack redo_;
  size_t bytes_ = 0;
  uint64_t revision_ = 0;
};

}  // namespace varkoon
