#pragma once
#include <cstdint>
#include <optional>
#include <set>

namespace varkoon {

// Where step entry puts the next note: a cursor that a played note fills
// for one step and then passes, that Backspace moves back and Tab or Right
// moves on, never past the pattern's end. A channel plays one note at a
// time, so a key pressed while others are held replaces the note they
// placed. Plain logic; the view model places the notes. Main thread only.
class StepEntry {
 public:
  struct Placement {
    int64_t start;
    int64_t length;
    bool replacesLast;  // change the note placed last instead of adding one

    friend bool operator==(const Placement&, const Placement&) = default;
  };

  int64_t cursor() const { return cursor_; }
  void moveTo(int64_t tick, int64_t total);

  // `step` is the step length in ticks, `total` the pattern's.
  std::optional<Placement> noteOn(uint32_t key, int64_t step, int64_t total);
  void noteOff(uint32_t key);
  void releaseAll() { held_.clear(); }
  // Moves back one step; the tick whose notes the step removes, if it moved.
  std::optional<int64_t> back(int64_t step);
  void forward(int64_t step, int64_t total);

 private:
  int64_t cursor_ = 0;
  std::optional<int64_t> lastStart_;  // of the note the held keys placed
  std::set<uint32_t> held_;
};

}  // namespace varkoon
