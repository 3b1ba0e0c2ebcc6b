/*
 * Turns drum kinds into raw numbers and labels, and raw numbers back into kinds by searching the
 * list of cases.
 */
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace varkoon {

// The drum a noise-channel note plays; a note's pitch holds the raw value.
enum class NoiseVoiceKind { kick = 0, snare = 1, hat = 2, noise = 3 };

namespace noise_voice_kind {
// pitch_range::lowestFor() takes the front of this list as the noise channel's lowest pitch, so
// the lowest raw value stays first.
inline constexpr std::array allCases{NoiseVoiceKind::kick, NoiseVoiceKind::snare,
                                     NoiseVoiceKind::hat, NoiseVoiceKind::noise};

constexpr int64_t rawValue(NoiseVoiceKind k) { return static_cast<int64_t>(k); }

constexpr std::string_view label(NoiseVoiceKind k) {
  switch (k) {
    case NoiseVoiceKind::kick: return "KICK";
    case NoiseVoiceKind::snare: return "SNARE";
    case NoiseVoiceKind::hat: return "HAT";
    case NoiseVoiceKind::noise: return "NOISE";
  }
  return "";
}

// Gives none for a number outside the list, such as 4 or -1.
constexpr std::optional<NoiseVoiceKind> fromRaw(int64_t raw) {
  for (const auto k : allCases)
    if (rawValue(k) == raw) return k;
  return std::nullopt;
}
}  // namespace noise_voice_kind

}  // namespace varkoon
