#include "viewmodel/live/TakeRecorder.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace varkoon {

TakeRecorder::TakeRecorder(int64_t gridStep, int64_t totalTicks, double framesPerTick)
    : step_(std::max<int64_t>(gridStep, 1)), total_(totalTicks), framesPerTick_(framesPerTick) {}

int64_t TakeRecorder::roundedTick(int64_t songFrame) const {
  const double ticks = static_cast<double>(songFrame) / framesPerTick_;
  return std::llround(ticks / static_cast<double>(step_)) * step_;
}

void TakeRecorder::noteOn(uint32_t key, int64_t pitch, int64_t velocity, int64_t songFrame) {
  const int64_t tick = roundedTick(songFrame);
  if (open_) close(tick);
  // Played too early in the count-in to belong to the first step.
  if (tick < 0) return;
  // The end of the last pass belongs to the start of the next.
  const int64_t start = tick % total_;
  if (total_ - start < step_) return;
  cutAt(start);
  notes_.push_back(Note{.id = Uuid::random(), .pitch = pitch, .start = start, .length = step_, .velocity = velocity});
  open_ = Open{key, notes_.size() - 1, tick};
}

void TakeRecorder::noteOff(uint32_t key, int64_t songFrame) {
  if (open_ && open_->key == key) close(roundedTick(songFrame));
}

std::vector<Note> TakeRecorder::finish(int64_t songFrame) {
  if (open_) close(roundedTick(songFrame));
  return std::exchange(notes_, {});
}

void TakeRecorder::close(int64_t endTick) {
  Note& note = notes_[open_->index];
  const int64_t played = std::max(endTick - open_->startTick, step_);
  note.length = std::min(played, total_ - note.start);
  open_.reset();
}

// A note of the take sounding at `start` ends there; one starting there goes.
void TakeRecorder::cutAt(int64_t start) {
  std::erase_if(notes_, [&](const Note& n) { return n.start == start; });
  for (Note& n : notes_)
    if (n.start < start && n.start + n.length > start) n.length = start - n.start;
}

}  // namespace varkoon
