#pragma once
#include <atomic>
#include <cstdint>
#include <limits>
#include <optional>

#include "audio/Handover.hpp"
#include "audio/HeldNotes.hpp"
#include "audio/LiveNote.hpp"
#include "audio/OnTopVoice.hpp"
#include "audio/SpscQueue.hpp"
#include "audio/VoiceSound.hpp"
#include "model/Channel.hpp"

namespace varkoon {

// A note as the render thread took it: what it sounded as, and when, on the
// audio clock. The main thread reads these to place notes.
struct TakenNote {
  bool on = false;
  bool allOff = false;  // every key of the key's source
  uint32_t key = 0;  // which key, to match a note-on with its note-off
  PlayedPitch played;
  int64_t velocity = 0;   // 0 to Note::velocityMax
  int64_t songFrame = 0;  // frames since the song started at the block that took it; see AudioEngine
  bool songRunning = false;
};

// The voice that sounds what the user plays in, on the keyboard or from a
// MIDI source: the selected channel's sound (the noise channel's for drums),
// one note at a time, the newest held key sounding, for as long as it is
// held. It is added on top of the live output only.
//
// Threads: setTargets(), pressKey() and nextTaken() are for the main thread,
// pushMidi() for the one MIDI thread, mixInto() for the render thread. Each
// producer has its own lock-free queue; the render thread takes both at the
// start of a block and reports each note it took back through a third.
class LivePlay {
 public:
  static constexpr size_t queueCapacity = 256;
  // Room for a sequencer's stop (every key of every channel on, then off)
  // twice over, while the device wakes.
  static constexpr size_t midiCapacity = 8192;
  // MIDI sources (LiveNote::source) that are owed their all-notes-off after
  // an overflow; a higher one is not played at all.
  static constexpr size_t maxSources = 64;

  explicit LivePlay(double sampleRate);
  LivePlay(const LivePlay&) = delete;
  LivePlay& operator=(const LivePlay&) = delete;

  // Main thread: the channels notes sound on, as they are now, from the next
  // note on, the selected one with `instrument`; `noise` is the noise channel.
  void setTargets(const Channel& selected, const Channel& noise, int64_t instrument = 0) noexcept;
  // Main thread, only while nothing renders (the device is closed): a
  // device reopened at another rate. The voice itself stays, so the MIDI
  // thread may go on pushing into its queue meanwhile.
  void setSampleRate(double sampleRate) noexcept { sampleRate_ = static_cast<float>(sampleRate); }
  bool pressKey(const LiveNote& note) noexcept;  // from the computer keyboard
  std::optional<TakenNote> nextTaken() noexcept;
  double silentSeconds() const;

  // The MIDI thread. False when the queue is full: the note is lost, so
  // its source's notes all end once the render thread has taken what the
  // queue held.
  bool pushMidi(const LiveNote& note) noexcept;

  // Render thread: takes what was played since the last block, as of
  // `songFrame`, and adds the voice into `frames` samples of `into`.
  void mixInto(float* into, int frames, int64_t songFrame, bool songRunning) noexcept;

 private:
  struct Sounding {
    PlayedPitch played;
    int64_t velocity = 0;
  };
  struct Targets {
    VoiceSound selected;
    VoiceSound noise;
  };

  void take(const LiveNote& note, int64_t songFrame, bool songRunning) noexcept;
  void endOverflowedSources(uint64_t owed, bool drained, int64_t songFrame, bool songRunning) noexcept;
  void soundNewest() noexcept;
  void sound(const Sounding& note) noexcept;
  // The newest sound the main thread set for a tone or a drum.
  const VoiceSound& target(bool drum) noexcept;

  float sampleRate_;

  SpscQueue<LiveNote, queueCapacity> keyboard_;
  SpscQueue<LiveNote, midiCapacity> midi_;
  SpscQueue<TakenNote, midiCapacity> taken_;
  std::atomic<uint64_t> owedAllOff_{0};  // by source, set by the MIDI thread
  Handover<Targets> targets_;
  std::atomic<int64_t> silentFrames_{std::numeric_limits<int64_t>::max() / 2};
  std::atomic<bool> requested_{false};

  // Render thread only.
  HeldNotes<Sounding> held_;
  Targets current_;
  OnTopVoice voice_;
};

}  // namespace varkoon
