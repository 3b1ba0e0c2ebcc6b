#pragma once
#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "model/ChannelKind.hpp"

namespace varkoon {

// The amplitude envelope of a pulse or wave channel: times in seconds and the
// sustain level. The noise channel's drums keep envelopes of their own.
struct EnvelopeShape {
  struct Range {
    double low, high;
    double clamped(double v) const { return std::clamp(v, low, high); }
  };
  static constexpr Range attackRange{0.001, 2};
  static constexpr Range decayRange{0.01, 5};
  static constexpr Range sustainRange{0, 1};
  static constexpr Range releaseRange{0.005, 5};

  double attack = 0.004;
  double decay = 0.25;
  double sustain = 0.72;
  double release = 0.03;

  // The envelope every channel of this kind had before envelopes were editable.
  static constexpr EnvelopeShape defaultFor(ChannelKind kind) {
    if (kind == ChannelKind::wave) return {0.004, 0.35, 0.8, 0.03};
    return {};
  }

  EnvelopeShape clamped() const {
    return {attackRange.clamped(attack), decayRange.clamped(decay), sustainRange.clamped(sustain),
            releaseRange.clamped(release)};
  }

  friend bool operator==(const EnvelopeShape&, const EnvelopeShape&) = default;
};

// The named starting points the channel card offers.
enum class EnvelopePreset { standard, pluck, swell, organ };

namespace envelope_preset {
inline constexpr std::array allCases{EnvelopePreset::standard, EnvelopePreset::pluck, EnvelopePreset::swell,
                                     EnvelopePreset::organ};

constexpr std::string_view label(EnvelopePreset p) {
  switch (p) {
    case EnvelopePreset::standard: return "DEFAULT";
    case EnvelopePreset::pluck: return "PLUCK";
    case EnvelopePreset::swell: return "SWELL";
    case EnvelopePreset::organ: return "ORGAN";
  }
  return "";
}

constexpr EnvelopeShape shape(EnvelopePreset p, ChannelKind kind) {
  switch (p) {
    case EnvelopePreset::standard: return EnvelopeShape::defaultFor(kind);
    case EnvelopePreset::pluck: return {0.002, 0.18, 0, 0.05};
    case EnvelopePreset::swell: return {0.6, 0.4, 0.85, 1.2};
    case EnvelopePreset::organ: return {0.01, 0.01, 1, 0.06};
  }
  return EnvelopeShape::defaultFor(kind);
}

// The preset a shape is, if it is one.
constexpr std::optional<EnvelopePreset> matching(const EnvelopeShape& s, ChannelKind kind) {
  for (const auto p : allCases)
    if (shape(p, kind) == s) return p;
  return std::nullopt;
}
}  // namespace envelope_preset

}  // namespace varkoon
