#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "model/Note.hpp"

namespace varkoon {

// Turns the notes played over a looping song into the take's notes: each
// start and end rounded to the grid, at least one grid step long, a note
// cutting short an earlier one of the take that still sounds where it
// starts (the channel plays one at a time). Times are frames of the song's
// own clock, the count-in negative. Plain logic. Main thread only.
class TakeRecorder {
 public:
  TakeRecorder(int64_t gridStep, int64_t totalTicks, double framesPerTick);

  void noteOn(uint32_t key, int64_t pitch, int64_t velocity, int64_t songFrame);
  void noteOff(uint32_t key, int64_t songFrame);
  // Ends the notes still held at `songFrame` and gives the whole take.
  std::vector<Note> finish(int64_t songFrame);

 private:
  struct Open {
    uint32_t key;
    size_t index;        // into notes_
    int64_t startTick;   // unwrapped, counted from the first pass
  };

  int64_t roundedTick(int64_t songFrame) const;
  void close(int64_t endTick);
  void cutAt(int64_t start);

  const int64_t step_;
  const int64_t total_;
  const double framesPerTick_;
  std::vector<Note> notes_;
  std::optional<Open> open_;
};

}  // namespace varkoon
