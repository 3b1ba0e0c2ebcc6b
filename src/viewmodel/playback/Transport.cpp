/*
 * Drives the audio engine from the main loop with three handles: a playhead timer while playing, a
 * watch while sound outlasts playback, and a delayed close once the device is paused. Playing
 * drops the pending close; stopping hands the device to the watch or, if it is already quiet, to
 * the close. The watch in turn ends in the close, or gives way when playback takes over.
 */
#include "viewmodel/playback/Transport.hpp"

#include <utility>

namespace varkoon {

// With no settings, or no stored value, note previews start on.
Transport::Transport(AudioEngine& audio, MainLoop& mainLoop, Settings* settings, const Project& project,
                     const size_t& slot, Signals signals)
    : audio_(audio),
      mainLoop_(mainLoop),
      settings_(settings),
      project_(project),
      slot_(slot),
      signals_(signals),
      previewNotes_(settings ? settings->flag(previewNotesKey).value_or(true) : true) {}

void Transport::prepare() {
  audio_.prepare(project_);
  takeAudioFailure();
  closeLater();
}

bool Transport::play(int64_t fromTick, int64_t countInFrames) {
  // A close still pending from an earlier pause must not run once playback needs the device.
  closeTask_.reset();
  // The engine is about to get the whole project, so an edit noted before this needs no further
  // update.
  songChanged_ = false;
  audio_.play(project_, loopSlot_ ? slotTicks().start : fromTick, countInFrames);
  takeAudioFailure();
  assign(isPlaying_, audio_.isPlaying(), signals_.isPlaying);
  if (!isPlaying_) {
    // Keeps "no timer and no playhead while stopped" even if a running
    // device went away and would not start again.
    assign(playhead_, int64_t{-1}, signals_.playhead);
    assign(playheadTimer_, std::unique_ptr<MainLoop::Handle>(), signals_.playheadTimer);
    return false;
  }
  // Playing again while already playing replaces the timer, so the old one is stopped first.
  if (playheadTimer_) playheadTimer_->cancel();
  playheadTimer_ = mainLoop_.startRepeatingTimer(playheadInterval, [this, alive = std::weak_ptr(alive_)] {
    if (alive.lock()) tick();
  });
  signals_.playheadTimer.emit();
  return true;
}

void Transport::stop() {
  audio_.stop();
  assign(isPlaying_, false, signals_.isPlaying);
  assign(playhead_, int64_t{-1}, signals_.playhead);
  assign(playheadTimer_, std::unique_ptr<MainLoop::Handle>(), signals_.playheadTimer);
  // An audition still sounding keeps the device; it pauses once that is over.
  if (audio_.pauseIfIdle())
    watchUntilIdle();
  else
    closeLater();
}

void Transport::tick() {
  if (!isPlaying_) return;
  // The exchange clears the flag as it reads it, so edits made between two frames lead to one
  // update.
  if (std::exchange(songChanged_, false)) audio_.update(project_);
  // Only a song that does not loop ends by itself. stop() destroys the timer whose callback is
  // running here, which MainLoop allows.
  if (!project_.loop && audio_.isFinished()) {
    stop();
    return;
  }
  assign(playhead_, audio_.playheadTick(), signals_.playhead);
}

void Transport::audition(const Channel& channel, int64_t pitch, int64_t instrument) {
  if (!previewNotes_) return;
  closeTask_.reset();
  audio_.audition(channel, pitch, instrument);
  // During playback no watch is needed, since stop() starts one if sound remains.
  if (!isPlaying_) watchUntilIdle();
}

void Transport::audition(const Channel& channel, const Note& note, double tempo) {
  if (!previewNotes_) return;
  audio_.audition(channel, note, tempo);
  if (!isPlaying_) watchUntilIdle();
}

// Also when previewNotes went off during a press: the release must follow.
void Transport::endAudition() { audio_.endAudition(); }

void Transport::livePlayStarted() {
  if (!isPlaying_) watchUntilIdle();
}

void Transport::setPreviewNotes(bool on) {
  if (on == previewNotes_) return;
  // A note being previewed is ended before the choice changes.
  if (!on) audio_.endAudition();
  if (settings_) settings_->setFlag(previewNotesKey, on);
  assign(previewNotes_, on, signals_.previewNotes);
}

void Transport::setFollowPlayhead(bool on) { assign(followPlayhead_, on, signals_.followPlayhead); }

void Transport::setLoopSlot(bool on) {
  if (on == loopSlot_) return;
  // Set before applyLoop(), which reads it to choose between the slot's range and no loop.
  loopSlot_ = on;
  applyLoop();
  signals_.loopSlot.emit();
}


std::string Transport::failedStartMessage() const {
  return "Could not start the audio engine: " + audioFailure_.value_or("no reason given");
}

void Transport::takeAudioFailure() { assign(audioFailure_, audio_.startFailure(), signals_.audioFailure); }

// Slots lie end to end, each as long as the project's totalTicks(): with 64 ticks, slot 2 runs
// from 128 to 192. The slot is read through a reference, so the result follows the current
// selection.
TickRange Transport::slotTicks() const {
  const int64_t length = project_.totalTicks();
  const auto start = static_cast<int64_t>(slot_) * length;
  return {start, start + length};
}

// The engine recompiles the song for a new loop, so only a loop that moved
// is handed over.
void Transport::applyLoop() {
  const auto loop = loopSlot_ ? std::optional(slotTicks()) : std::nullopt;
  if (loop != audio_.liveLoop()) audio_.setLiveLoop(project_, loop);
}

void Transport::watchUntilIdle() {
  // One watch serves all auditions; a later one does not restart it.
  if (idleWatch_) return;
  idleWatch_ = mainLoop_.startRepeatingTimer(idleCheckInterval, [this, alive = std::weak_ptr(alive_)] {
    if (alive.lock()) checkIdle();
  });
}

// Playback has the device now; stop() hands it back to this watch.
void Transport::checkIdle() {
  if (isPlaying_) {
    idleWatch_.reset();
  } else if (!audio_.pauseIfIdle()) {
    // Nothing sounds any more, so polling ends and the countdown to closing begins.
    idleWatch_.reset();
    closeLater();
  }
}

void Transport::closeLater() {
  // Assigning the handle destroys the previous one, so each call starts the full delay afresh and
  // at most one close is pending.
  closeTask_ = mainLoop_.scheduleTask(pausedBeforeClose, [this, alive = std::weak_ptr(alive_)] {
    if (alive.lock()) audio_.closeIfPaused();
  });
}

}  // namespace varkoon
