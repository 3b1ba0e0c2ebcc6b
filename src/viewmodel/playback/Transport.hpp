#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "audio/AudioEngine.hpp"
#include "model/Project.hpp"
#include "viewmodel/ports/MainLoop.hpp"
#include "viewmodel/ports/Settings.hpp"
#include "viewmodel/Signal.hpp"

namespace varkoon {

// The view model's part that drives the audio engine: playback control with
// the playhead timer, note audition with the watch that pauses the device
// once an audition has died away and closes it once paused a while, and the two playback choices: whether
// notes are previewed (kept in the settings) and whether the piano roll
// follows the playhead (on at every start). Main thread only.
class Transport {
 public:
  static constexpr double playheadInterval = 1.0 / 60.0;
  // How often a device kept running for an audition is checked for idleness.
  static constexpr double idleCheckInterval = 0.25;
  // How long a paused device stays open before it is let go, so that an
  // editor with nothing to sound stops waking up.
  static constexpr double pausedBeforeClose = 10.0;
  static constexpr const char* previewNotesKey = "Playback/previewNotes";

  // The view model's signals this part changes.
  struct Signals {
    Signal& isPlaying;
    Signal& playhead;
    Signal& playheadTimer;
    Signal& previewNotes;
    Signal& followPlayhead;
    Signal& loopSlot;
    Signal& audioFailure;
  };

  // `project` is the song being edited, read when the playhead timer fires;
  // `slot` the selected slot, read from its owner; `settings` may be null
  // (nothing is kept).
  Transport(AudioEngine& audio, MainLoop& mainLoop, Settings* settings, const Project& project,
            const size_t& slot, Signals signals);
  Transport(const Transport&) = delete;
  Transport& operator=(const Transport&) = delete;

  // Opens the device for the song (paused; closed again once it has long been).
  void prepare();

  bool isPlaying() const { return isPlaying_; }
  int64_t playhead() const { return playhead_; }  // -1 when not playing
  const MainLoop::Handle* playheadTimer() const { return playheadTimer_.get(); }
  bool previewNotes() const { return previewNotes_; }
  bool followPlayhead() const { return followPlayhead_; }
  // Why the audio device would not open or start at the last try; none
  // while it works. failedStartMessage() says it to the user.
  const std::optional<std::string>& audioFailure() const { return audioFailure_; }
  std::string failedStartMessage() const;

  // Starts the song at `fromTick`, or at the slot's start while it loops,
  // after a count-in of that many frames; false when the engine would not
  // start.
  bool play(int64_t fromTick = 0, int64_t countInFrames = 0);
  void stop();
  // The song was edited. Playback takes it at the next playhead frame, so
  // a gesture's many moves cost one compile a frame; a stopped engine gets
  // it at the next play().
  void songChanged() { songChanged_ = isPlaying_; }

  // Sounds `pitch` with the channel's `instrument` until endAudition(),
  // unless previewNotes is off.
  void audition(const Channel& channel, int64_t pitch, int64_t instrument = 0);
  void audition(const Channel& channel, const Note& note, double tempo);
  void endAudition();
  // A note played in may have started the device: it pauses again once
  // quiet, as after an audition.
  void livePlayStarted();
  void setPreviewNotes(bool on);
  void setFollowPlayhead(bool on);
  // Whether live playback loops only the selected slot.
  bool loopSlot() const { return loopSlot_; }
  void setLoopSlot(bool on);
  // The selected slot moved or its patterns' length changed: a slot loop
  // moves with it.
  void slotChanged() { applyLoop(); }

 private:
  TickRange slotTicks() const;
  void applyLoop();
  void takeAudioFailure();

  void tick();
  void watchUntilIdle();
  void checkIdle();
  void closeLater();

  AudioEngine& audio_;
  MainLoop& mainLoop_;
  Settings* settings_;
  const Project& project_;
  const size_t& slot_;
  Signals signals_;

  bool isPlaying_ = false;
  int64_t playhead_ = -1;
  bool previewNotes_;
  bool followPlayhead_ = true;
  bool loopSlot_ = false;
  bool songChanged_ = false;  // since the engine last took the song
  std::optional<std::string> audioFailure_;
  std::unique_ptr<MainLoop::Handle> playheadTimer_;
  std::unique_ptr<MainLoop::Handle> idleWatch_;  // while the device runs for an audition alone
  std::unique_ptr<MainLoop::Handle> closeTask_;  // while the device is paused

  // Timer callbacks hold this weakly; it dies first, with the object.
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

}  // namespace varkoon
