/*
 * Gives the channels their raw names and labels, reads a raw name back into its kind, and tells
 * the melodic channels from the noise channel, all usable at compile time.
 */
#pragma once
#include <array>
#include <optional>
#include <string_view>

namespace varkoon {

// The four fixed channels of the sound chip, in their fixed order.
enum class ChannelKind { pulse1, pulse2, wave, noise };

namespace channel_kind {
inline constexpr std::array allCases{ChannelKind::pulse1, ChannelKind::pulse2,
                                     ChannelKind::wave, ChannelKind::noise};

constexpr std::string_view rawValue(ChannelKind k) {
  switch (k) {
    case ChannelKind::pulse1: return "pulse1";
    case ChannelKind::pulse2: return "pulse2";
    case ChannelKind::wave: return "wave";
    case ChannelKind::noise: return "noise";
  }
  // Reached only by a value cast from outside the four enumerators.
  return "";
}

constexpr std::string_view label(ChannelKind k) {
  switch (k) {
    case ChannelKind::pulse1: return "PULSE 1";
    case ChannelKind::pulse2: return "PULSE 2";
    case ChannelKind::wave: return "WAVE";
    case ChannelKind::noise: return "NOISE";
  }
  return "";
}

// The match is exact, case included: "pulse1" gives pulse1, while "PULSE 1" and an empty string
// give nothing.
constexpr std::optional<ChannelKind> fromRaw(std::string_view raw) {
  for (const auto k : allCases)
    if (rawValue(k) == raw) return k;
  return std::nullopt;
}

constexpr bool isMelodic(ChannelKind k) { return k != ChannelKind::noise; }
}  // namespace channel_kind

}  // namespace varkoon
