#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "model/Duty.hpp"
#include "model/EnvelopeShape.hpp"
#include "model/Pattern.hpp"
#include "model/WaveLevels.hpp"
#include "model/WavePreset.hpp"

namespace varkoon {

// A sound of a pulse or wave channel that a note can choose instead of the
// channel's own (instrument 0). The pulse channels read the duty, the wave
// channel the wave; both read the envelope.
struct Instrument {
  static constexpr size_t maxFurther = 14;     // per channel, besides its own sound
  static constexpr int64_t maxIndex = 14;      // a note's instrument, 0 being the channel's own
  static constexpr size_t maxNameLength = Pattern::maxNameLength;  // bytes

  std::string name = "INSTRUMENT";
  Duty duty = Duty::d50;
  WavePreset wave = WavePreset::triangle;
  std::optional<WaveLevels> waveTable{};  // a drawn wave, played instead of the preset
  EnvelopeShape envelope;

  friend bool operator==(const Instrument&, const Instrument&) = default;
};

}  // namespace varkoon
