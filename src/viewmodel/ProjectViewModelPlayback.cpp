// Playback control and the playhead.
#include "viewmodel/ProjectViewModel.hpp"

namespace varkoon {

void ProjectViewModel::play() {
  audio_.play(project_);
  assign(isPlaying_, audio_.isPlaying(), signals_.isPlaying);
  if (!isPlaying_) {
    // Keeps "no timer and no playhead while stopped" even if a running
    // device went away and would not start again.
    assign(playhead_, int64_t{-1}, signals_.playhead);
    assign(playheadTimer_, std::unique_ptr<MainLoop::Handle>(), signals_.playheadTimer);
    setAlertMessage("Could not start the audio engine.");
    return;
  }
  if (playheadTimer_) playheadTimer_->cancel();
  playheadTimer_ = mainLoop_->startRepeatingTimer(playheadInterval, [this, alive = aliveToken()] {
    if (alive.lock()) tick();
  });
  signals_.playheadTimer.emit();
}

void ProjectViewModel::stop() {
  audio_.stop();
  assign(isPlaying_, false, signals_.isPlaying);
  assign(playhead_, int64_t{-1}, signals_.playhead);
  assign(playheadTimer_, std::unique_ptr<MainLoop::Handle>(), signals_.playheadTimer);
}

void ProjectViewModel::tick() {
  if (!isPlaying_) return;
  if (!project_.loop && audio_.isFinished()) {
    stop();
    return;
  }
  assign(playhead_, audio_.playheadTick(), signals_.playhead);
}

}  // namespace varkoon
