#pragma once
#include <cstdint>
#include <optional>
#include <set>

#include "viewmodel/Signal.hpp"
#include "viewmodel/song/SongEditor.hpp"
#include "viewmodel/live/StepLength.hpp"

namespace varkoon {

// Where step entry puts the next note: a cursor in the edited cell that a
// played note fills for one step and then passes. It starts at the cell's
// first step and starts again there when the cell changes. A channel plays
// one note at a time, so a key pressed while others are held replaces the
// note they placed. The cursor rests at the pattern's end only while keys
// are held (a chord may still change the last note); the caller then moves
// it on. Plain logic and its state; the live input places the notes and
// crosses slots. Main thread only.
class StepEntry {
 public:
  struct Signals {
    Signal cursor;  // also cell
    Signal length;
  };
  struct Placement {
    int64_t start;
    int64_t length;
    bool replacesLast;  // change the note placed last instead of adding one

    friend bool operator==(const Placement&, const Placement&) = default;
  };

  Signals& changed() { return signals_; }
  Cell cell() const { return cell_; }
  int64_t cursor() const { return cursor_; }
  StepLength length() const { return length_; }
  void setLength(StepLength length);
  int64_t stepTicks(GridDivision grid) const { return step_length::ticks(length_, grid); }

  // The cursor at `tick` of `cell`, forgetting the note the held keys placed.
  void enter(Cell cell, int64_t tick);
  // Another cell starts at its first step; a shorter pattern there too.
  void follow(Cell cell, int64_t total);
  void moveTo(int64_t tick, int64_t total);
  // At the pattern's end with no key held: time to move on.
  bool passedEnd(int64_t total) const { return cursor_ >= total && held_.empty(); }

  // `step` is the step length in ticks, `total` the pattern's.
  std::optional<Placement> noteOn(uint32_t key, int64_t step, int64_t total);
  void noteOff(uint32_t key);
  void releaseAll() { held_.clear(); }
  // Moves back one step within the cell; the tick whose notes the step
  // removes, if it moved.
  std::optional<int64_t> back(int64_t step);
  void forward(int64_t step, int64_t total);

 private:
  void place(int64_t tick);

  Signals signals_;
  Cell cell_;
  int64_t cursor_ = 0;
  StepLength length_ = StepLength::grid;
  std::optional<int64_t> lastStart_;  // of the note the held keys placed
  std::set<uint32_t> held_;
};

}  // namespace varkoon
