#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "ChannelKind.hpp"
#include "Duty.hpp"
#include "EnvelopeShape.hpp"
#include "Note.hpp"
#include "WaveLevels.hpp"
#include "WavePreset.hpp"

namespace varkoon {

struct Channel {
  ChannelKind kind = ChannelKind::pulse1;
  int64_t volume = 11;
  bool muted = false;
  Duty duty = Duty::d50;  // used by the pulse channels, stored for every channel
  WavePreset wave = WavePreset::triangle;  // used by the wave channel, stored for every channel
  std::optional<WaveLevels> waveTable{};   // a drawn wave, played instead of the preset
  EnvelopeShape envelope;                  // pulse and wave channels; defaultFor sets the kind's own
  std::vector<Note> notes;  // insertion order, not sorted

  // A channel's identity is its kind's raw value.
  std::string_view id() const { return channel_kind::rawValue(kind); }

  // The channel a new song (or a document missing it) gets for this kind.
  static Channel defaultFor(ChannelKind kind);

  friend bool operator==(const Channel&, const Channel&) = default;
};

}  // namespace varkoon
