#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/ChannelKind.hpp"
#include "model/NoiseVoiceKind.hpp"

namespace varkoon::pitch_range {

inline constexpr int64_t lowest = 36;
inline constexpr int64_t highest = 96;
inline constexpr std::array<std::string_view, 12> names{"C", "C#", "D", "D#", "E", "F",
                                                        "F#", "G", "G#", "A", "A#", "B"};

// The lowest pitch a channel of this kind holds: the melodic range's, or on
// the noise channel its first drum row (see highestPitch for the top).
constexpr int64_t lowestFor(ChannelKind kind) {
  return channel_kind::isMelodic(kind) ? lowest : noise_voice_kind::rawValue(noise_voice_kind::allCases.front());
}

// A melodic pitch moved by whole octaves into the range.
constexpr int64_t foldedIntoRange(int64_t pitch) {
  while (pitch < lowest) pitch += 12;
  while (pitch > highest) pitch -= 12;
  return pitch;
}

// "C4" for 60, "A4" for 69, "C-1" for 0.
std::string name(int64_t pitch);

}  // namespace varkoon::pitch_range
