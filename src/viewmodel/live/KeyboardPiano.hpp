#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "model/ChannelKind.hpp"

namespace varkoon {

// The computer keyboard as a piano, by the keys' physical positions (Linux
// evdev key codes), so that every layout plays the same notes: the lower
// row from Z is the base octave (Z = C, S = C#, X = D …), the upper row from
// Q the octave above (Q = C, 2 = C#, W = D …); Page Down and Page Up shift
// the octave. On the noise channel the lower row from Z and then the home row
// from A play the drum set's rows in order (Z, X, C and V the default kick,
// snare, hat and noise). It remembers which pitch each held key started, so a release or
// an octave change never leaves a note sounding. Main thread only.
class KeyboardPiano {
 public:
  static constexpr int64_t defaultBase = 48;  // C3 on Z
  static constexpr int64_t lowestBase = 24;
  static constexpr int64_t highestBase = 72;

  struct Played {
    uint32_t code;
    int64_t pitch;  // a drum's raw value on the noise channel
  };

  // The semitone above the base a key plays, the drum it plays on the noise
  // channel, and the octave shift it makes.
  static std::optional<int64_t> semitone(uint32_t code);
  static std::optional<int64_t> drum(uint32_t code);
  static std::optional<int64_t> octaveStep(uint32_t code);

  // Whether the key belongs to the piano at all, on this channel; on the
  // noise channel only the keys of its `drumRows` rows do.
  static bool claims(uint32_t code, ChannelKind kind, size_t drumRows);

  // A key went down: the note it starts, if it starts one. An auto-repeat
  // starts nothing, and neither does a key already held.
  std::optional<Played> press(uint32_t code, ChannelKind kind, bool autoRepeat);
  // A key went up: the note it ends, if it was playing one.
  std::optional<Played> release(uint32_t code);
  // Every held note, for the focus going away or a modifier pressed.
  std::vector<Played> releaseAll();
  // The pitch Z plays now.
  int64_t base() const { return base_; }

 private:
  int64_t base_ = defaultBase;
  std::map<uint32_t, int64_t> held_;  // key code → pitch started
};

}  // namespace varkoon
