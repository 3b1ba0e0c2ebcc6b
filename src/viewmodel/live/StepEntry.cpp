/*
 * Turns key presses into placements at a cursor that moves on one step for each note added. Keys
 * pressed while others are held reuse lastStart_ and leave the cursor alone; moving the cursor by
 * other means forgets it.
 */
#include "viewmodel/live/StepEntry.hpp"

#include <algorithm>

namespace varkoon {

void StepEntry::setLength(StepLength length) { assign(length_, length, signals_.length); }

void StepEntry::place(int64_t tick) { assign(cursor_, tick, signals_.cursor); }

void StepEntry::enter(Cell cell, int64_t tick) {
  lastStart_.reset();
  if (cell == cell_) return place(tick);
  // Both fields are set before the single emit, so a listener never sees the new cell with the old
  // cursor.
  cell_ = cell;
  cursor_ = tick;
  signals_.cursor.emit();
}

void StepEntry::follow(Cell cell, int64_t total) {
  if (cell != cell_ || cursor_ > total) enter(cell, 0);
}

void StepEntry::moveTo(int64_t tick, int64_t total) {
  lastStart_.reset();
  place(std::clamp<int64_t>(tick, 0, total));
}

std::optional<StepEntry::Placement> StepEntry::noteOn(uint32_t key, int64_t step, int64_t total) {
  const bool chord = !held_.empty() && lastStart_;
  held_.insert(key);
  if (chord) return Placement{*lastStart_, std::min(step, total - *lastStart_), true};
  if (cursor_ >= total || step <= 0) return std::nullopt;
  // With the cursor at 62, a step of 4 and a total of 64, the note gets length 2 and the cursor
  // stops at 64.
  const Placement placed{cursor_, std::min(step, total - cursor_), false};
  lastStart_ = cursor_;
  place(std::min(cursor_ + step, total));
  return placed;
}

void StepEntry::noteOff(uint32_t key) {
  held_.erase(key);
  if (held_.empty()) lastStart_.reset();
}

std::optional<int64_t> StepEntry::back(int64_t step) {
  lastStart_.reset();
  if (cursor_ <= 0) return std::nullopt;
  place(std::max<int64_t>(cursor_ - step, 0));
  return cursor_;
}

void StepEntry::forward(int64_t step, int64_t total) {
  lastStart_.reset();
  place(std::min(cursor_ + step, total));
}

}  // namespace varkoon
