#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>

#include "model/ChannelKind.hpp"
#include "model/GeneralMidi.hpp"
#include "model/NoiseVoiceKind.hpp"

namespace varkoon {

// A note played in by the user, on its way from the keyboard or a MIDI
// source to the render thread. `key` is a MIDI key; `midiChannel` is 0 to 15,
// or computerKeyboard for the editor's own keys, whose `key` already is the
// pitch to play (a drum's raw value on the noise channel). `source` tells who
// played it, so that a source's all-notes-off lets go of its own notes only:
// a MIDI port's number, or computerKeyboard.
struct LiveNote {
  enum class Action : uint8_t { on, off, allOff };
  static constexpr uint8_t computerKeyboard = 0xFF;
  static constexpr uint8_t drumChannel = general_midi::drumChannel;

  Action action = Action::allOff;
  uint8_t midiChannel = 0;
  uint8_t key = 0;
  uint8_t velocity = 0;    // MIDI velocity, 1 to 127 on a note-on
  int64_t arrivalNanos = 0;  // steady clock, when the event came in
  uint8_t source = 0;

  static LiveNote on(uint8_t channel, uint8_t key, uint8_t velocity, int64_t nanos) {
    return {Action::on, channel, key, velocity, nanos};
  }
  static LiveNote off(uint8_t channel, uint8_t key, int64_t nanos) { return {Action::off, channel, key, 0, nanos}; }
  static LiveNote allOff(int64_t nanos, uint8_t source = 0) { return {Action::allOff, 0, 0, 0, nanos, source}; }
};

// Which held key a note-on or note-off is: its source, channel and key.
constexpr uint32_t heldKey(const LiveNote& note) {
  return uint32_t{note.source} << 16 | uint32_t{note.midiChannel} << 8 | note.key;
}
constexpr uint8_t sourceOfHeldKey(uint32_t key) { return static_cast<uint8_t>(key >> 16); }

// The clock a LiveNote's arrivalNanos is read from.
inline int64_t steadyNowNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The note a MIDI message from `source` plays: note-on (of velocity 0, a
// note-off), note-off, and all sound off or all notes off; nothing for the rest.
inline std::optional<LiveNote> liveNoteOf(std::span<const unsigned char> message, uint8_t source, int64_t nanos) {
  if (message.size() < 3) return std::nullopt;
  const auto channel = static_cast<uint8_t>(message[0] & 0x0F);
  const auto key = static_cast<uint8_t>(message[1] & 0x7F);
  const auto velocity = static_cast<uint8_t>(message[2] & 0x7F);
  LiveNote note;
  switch (message[0] & 0xF0) {
    case 0x90:
      note = velocity > 0 ? LiveNote::on(channel, key, velocity, nanos) : LiveNote::off(channel, key, nanos);
      break;
    case 0x80:
      note = LiveNote::off(channel, key, nanos);
      break;
    case 0xB0:
      if (key != 120 && key != 123) return std::nullopt;
      note = LiveNote::allOff(nanos);
      break;
    default:
      return std::nullopt;
  }
  note.source = source;
  return note;
}

// What a played note sounds as: a pitch on the target channel, or a drum.
struct PlayedPitch {
  int64_t pitch = 0;  // MIDI note, or the drum's raw value
  bool drum = false;
};

constexpr PlayedPitch playedPitch(const LiveNote& note, ChannelKind target) {
  if (note.midiChannel == LiveNote::computerKeyboard) return {note.key, target == ChannelKind::noise};
  if (note.midiChannel == LiveNote::drumChannel || target == ChannelKind::noise)
    return {noise_voice_kind::rawValue(general_midi::drumOf(note.key)), true};
  return {note.key, false};
}

}  // namespace varkoon
