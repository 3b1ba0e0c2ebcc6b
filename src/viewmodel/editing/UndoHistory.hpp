#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <set>

#include "model/Project.hpp"
#include "model/Uuid.hpp"

namespace varkoon {

// Where the user was when a song was recorded in the history.
struct UndoFocus {
  size_t slot = 0;
  std::set<Uuid> selection;

  friend bool operator==(const UndoFocus&, const UndoFocus&) = default;
};

// The undo and redo history of whole-song snapshots. Each stack is oldest
// first, so its last entry is the next step to take. The history keeps at
// most `steps` undo steps, and at most `bytes` of snapshots in all, which no
// real song comes near: only a hostile document of a million notes makes the
// memory cap drop steps. Either cap drops the oldest steps first, but never
// the next one to undo or redo. Beside each song the history keeps where the
// user was (the selected slot and the selected notes), so that a step taken
// returns them with the song.
class UndoHistory {
 public:
  using Stack = std::deque<Project>;
  using Focus = UndoFocus;
  struct Step {
    Project song;
    Focus focus;
  };

  static constexpr size_t stepLimit = 200;
  static constexpr size_t byteLimit = size_t{512} << 20;
  struct Limits {
    size_t steps = stepLimit;
    size_t bytes = byteLimit;
  };

  UndoHistory() = default;
  explicit UndoHistory(Limits limits) : limits_(limits) {}

  // Records one undo step and empties the redo history.
  void push(Project snapshot, Focus focus = {});
  // Takes the last undo step, keeping `current` as the next redo step; none
  // when there is nothing to undo.
  std::optional<Step> undo(const Project& current, Focus focus = {});
  // Takes the last redo step, keeping `current` as the next undo step; none
  // when there is nothing to redo. The rest of the redo history stays.
  std::optional<Step> redo(const Project& current, Focus focus = {});
  void clear();

  const Stack& undoStack() const { return undo_.songs; }
  const Stack& redoStack() const { return redo_.songs; }
  bool canUndo() const { return !undo_.songs.empty(); }
  bool canRedo() const { return !redo_.songs.empty(); }
  size_t bytes() const { return bytes_; }
  // Changes with every step recorded, taken or cleared, and only then.
  uint64_t revision() const { return revision_; }

  // What one snapshot holds in memory, near enough for the cap.
  static size_t snapshotBytes(const Project& project);

 private:
  // A stack of songs with the focus of each, in step.
  struct Side {
    Stack songs;
    std::deque<Focus> focus;
  };

  std::optional<Step> take(Side& from, Side& to, const Project& current, Focus focus);
  void dropOldest(Side& side);
  void fitMemory();

  Limits limits_;
  Side undo_;
  Side redo_;
  size_t bytes_ = 0;
  uint64_t revision_ = 0;
};

}  // namespace varkoon
