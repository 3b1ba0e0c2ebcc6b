#pragma once
#include <cstdint>
#include <memory>
#include <optional>

#include "audio/AudioEngine.hpp"
#include "model/Uuid.hpp"
#include "viewmodel/editing/EditTransaction.hpp"
#include "viewmodel/live/KeyboardPiano.hpp"
#include "viewmodel/live/LiveTarget.hpp"
#include "viewmodel/ports/MainLoop.hpp"
#include "viewmodel/ports/Settings.hpp"
#include "viewmodel/Signal.hpp"
#include "viewmodel/live/SoundingKeys.hpp"
#include "viewmodel/live/StepEntry.hpp"
#include "viewmodel/live/TakeRecorder.hpp"
#include "viewmodel/playback/Transport.hpp"

namespace varkoon {

// A move of the step cursor that places and removes nothing.
enum class StepMove { left, right, home, end };

// The view model's part for notes played in: the computer-keyboard piano,
// step entry and recorded takes. Every note played, from the keyboard or a
// MIDI source, sounds through the engine's live voice; the notes the render
// thread took come back here, stamped with the song's frame, and are placed
// in the edited cell through its LiveTarget. Main thread only.
class LiveInput {
 public:
  static constexpr const char* keyboardPianoKey = "Edit/keyboardPiano";
  static constexpr const char* metronomeKey = "Playback/metronome";
  // How often the notes the render thread took are read while they are placed.
  static constexpr double pollInterval = 0.005;
  // How long the notes the render thread took are looked for after a MIDI
  // note arrived, before it was taken.
  static constexpr int listenPolls = 40;

  struct Signals {
    Signal keyboardPiano;
    Signal stepEntry;  // on or off; the cursor has its own (steps())
    Signal recording;
    Signal metronome;
  };
  // The target's changes it follows.
  struct Follows {
    Signal& song;
    Signal& selectedChannel;
    Signal& selectedSlot;
    Signal& instrument;  // the current one of the edited channel
  };

  LiveInput(LiveTarget& target, AudioEngine& audio, Transport& transport, MainLoop& mainLoop, Settings* settings,
            Follows follows);
  LiveInput(const LiveInput&) = delete;
  LiveInput& operator=(const LiveInput&) = delete;

  Signals& changed() { return signals_; }

  bool keyboardPiano() const { return keyboardPiano_; }
  void setKeyboardPiano(bool on);
  // A key of the computer keyboard, by its evdev code: true when the piano
  // took it.
  bool pianoKeyDown(uint32_t code, bool autoRepeat);
  bool pianoKeyUp(uint32_t code);
  void releasePianoKeys();
  // The pitch the keyboard piano's Z plays, moved by Page Up and Page Down.
  int64_t pianoBase() const { return piano_.base(); }
  Signal& pianoBaseChanged() { return pianoBaseChanged_; }

  bool stepEntry() const { return stepEntry_; }
  // On, the cursor starts at the edited cell's first step.
  void setStepEntry(bool on);
  // The cursor and the step length, with their signals.
  StepEntry& steps() { return step_; }
  const StepEntry& steps() const { return step_; }
  int64_t stepCursor() const { return step_.cursor(); }
  int64_t stepLength() const;
  // Back one step, removing the notes that start there; at a pattern's
  // start into the previous slot's last step.
  void stepBack();
  // On one step; from the last step into the next slot's first (the first
  // slot's after the last slot).
  void stepForward();
  void moveStep(StepMove move);
  // At the grid step holding `tick` of the edited cell.
  void placeStepCursor(int64_t tick);

  bool recording() const { return take_.has_value(); }
  // Counts one bar in and plays the song from its start, recording into the
  // selected channel until stopRecording().
  void record();
  // Puts the take into the song as one undo step.
  void stopRecording();
  bool metronome() const { return metronome_; }
  void setMetronome(bool on);

  // The keys that sound on the selected channel now, from every source.
  SoundingKeys& sounding() { return sounding_; }
  const SoundingKeys& sounding() const { return sounding_; }
  // A MIDI note arrived (posted from the MIDI thread): its keys light up
  // once the render thread has taken it.
  void midiArrived();

  // The selected channel or its settings changed.
  void targetsChanged();

 private:
  void play(const LiveNote& note);
  void hear(const TakenNote& note);
  bool wantsPolling() const;
  void updatePolling();
  void poll();
  void drain();
  void take(const TakenNote& note);
  bool placeable(const TakenNote& note) const;
  void placeStep(const StepEntry::Placement& placement, int64_t pitch);
  void clearStepAt(int64_t tick);
  std::optional<int64_t> retreat();
  void moveOnAtTheEnd();
  void enterSlot(size_t slot, int64_t tick);
  void followCell();

  const Channel& channel() const;

  LiveTarget& target_;
  AudioEngine& audio_;
  Transport& transport_;
  MainLoop& mainLoop_;
  Settings* settings_;
  Signals signals_;

  bool keyboardPiano_;
  KeyboardPiano piano_;
  Signal pianoBaseChanged_;
  bool stepEntry_ = false;
  StepEntry step_;
  SoundingKeys sounding_;
  int listening_ = 0;  // polls left to wait for a MIDI note to be taken
  std::optional<EditTransaction> stepEdit_;  // of the note the held keys placed
  Uuid stepNote_;
  std::optional<TakeRecorder> take_;
  int64_t lastSongFrame_ = 0;
  bool metronome_;
  std::unique_ptr<MainLoop::Handle> pollTimer_;
  Signal::Connection projectWatch_;
  Signal::Connection channelWatch_;
  Signal::Connection slotWatch_;
  Signal::Connection instrumentWatch_;
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

}  // namespace varkoon
