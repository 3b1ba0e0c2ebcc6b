/*
 * Looks key codes up in fixed tables and keeps a map from each held key to the pitch it started. A
 * press adds to that map, and releases answer from it instead of the tables, so a note ends at its
 * starting pitch even after the base has moved. Callers ask whether a key is claimed before
 * pressing it, because only that check knows the drum set's size.
 */
#include "viewmodel/live/KeyboardPiano.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "model/PitchRange.hpp"

namespace varkoon {
namespace {

// evdev codes: KEY_Z 44 … KEY_SLASH 53 on the lower row with the black keys
// above it on the home row; KEY_Q 16 … KEY_RIGHTBRACE 27 on the upper row
// with the black keys on the digit row.
constexpr std::array<std::pair<uint32_t, int64_t>, 37> semitones{{
    {44, 0},  {31, 1},  {45, 2},  {32, 3},  {46, 4},  {47, 5},  {34, 6},  {48, 7},  {35, 8},  {49, 9},
    {36, 10}, {50, 11}, {51, 12}, {38, 13}, {52, 14}, {39, 15}, {53, 16},
    {16, 12}, {3, 13},  {17, 14}, {4, 15},  {18, 16}, {19, 17}, {6, 18},  {20, 19}, {7, 20},  {21, 21},
    {8, 22},  {22, 23}, {23, 24}, {10, 25}, {24, 26}, {11, 27}, {25, 28}, {26, 29}, {13, 30}, {27, 31},
}};

// The drum rows in order along the lower row (Z … /), then the home row
// from A, as many as a drum set holds.
constexpr std::array<std::pair<uint32_t, int64_t>, 15> drums{{
    {44, 0}, {45, 1}, {46, 2}, {47, 3}, {48, 4}, {49, 5}, {50, 6}, {51, 7}, {52, 8}, {53, 9},
    {30, 10}, {31, 11}, {32, 12}, {33, 13}, {34, 14},
}};

constexpr uint32_t pageUp = 104;
constexpr uint32_t pageDown = 109;

template <size_t N>
std::optional<int64_t> lookUp(const std::array<std::pair<uint32_t, int64_t>, N>& table, uint32_t code) {
  // Compares the codes alone; a code missing from the table gives none.
  const auto found = std::ranges::find(table, code, &std::pair<uint32_t, int64_t>::first);
  if (found == table.end()) return std::nullopt;
  return found->second;
}

}  // namespace

std::optional<int64_t> KeyboardPiano::semitone(uint32_t code) { return lookUp(semitones, code); }

std::optional<int64_t> KeyboardPiano::drum(uint32_t code) { return lookUp(drums, code); }

std::optional<int64_t> KeyboardPiano::octaveStep(uint32_t code) {
  if (code == pageUp) return 1;
  if (code == pageDown) return -1;
  return std::nullopt;
}

// A claimed key need not start a note: octave keys, repeats and pitches out of range are claimed
// too. With 4 drum rows, code 47 (row 4) is refused while code 46 (row 3) is taken.
bool KeyboardPiano::claims(uint32_t code, ChannelKind kind, size_t drumRows) {
  if (octaveStep(code)) return kind != ChannelKind::noise;
  if (kind != ChannelKind::noise) return semitone(code).has_value();
  const auto row = drum(code);
  return row && *row < static_cast<int64_t>(drumRows);
}

std::optional<KeyboardPiano::Played> KeyboardPiano::press(uint32_t code, ChannelKind kind, bool autoRepeat) {
  // Comes before the octave step, so holding Page Up shifts one octave, not one per repeat.
  if (autoRepeat || held_.contains(code)) return std::nullopt;
  if (kind != ChannelKind::noise) {
    if (const auto step = octaveStep(code)) {
      // Stops at the limits: from 72, Page Up gives 84, clamped back to 72. Octave keys are not
      // entered as held.
      base_ = std::clamp(base_ + *step * 12, lowestBase, highestBase);
      return std::nullopt;
    }
  }
  std::optional<int64_t> pitch;
  if (kind == ChannelKind::noise) {
    pitch = drum(code);
  } else if (const auto offset = semitone(code)) {
    pitch = base_ + *offset;
    // The base is clamped but the sum is not: base 72 with offset 31 gives 103. A pitch out of
    // range is not held, so its release reports nothing.
    if (*pitch < pitch_range::lowest || *pitch > pitch_range::highest) pitch.reset();
  }
  if (!pitch) return std::nullopt;
  held_.emplace(code, *pitch);
  return Played{code, *pitch};
}

std::optional<KeyboardPiano::Played> KeyboardPiano::release(uint32_t code) {
  const auto found = held_.find(code);
  if (found == held_.end()) return std::nullopt;
  // Copied out first, as erasing invalidates `found`.
  const Played played{code, found->second};
  held_.erase(found);
  return played;
}

// Gives the notes in key code order. A key still down afterwards reports nothing when it goes up.
std::vector<KeyboardPiano::Played> KeyboardPiano::releaseAll() {
  std::vector<Played> all;
  for (const auto& [code, pitch] : held_) all.push_back({code, pitch});
  held_.clear();
  return all;
}

}  // namespace varkoon
