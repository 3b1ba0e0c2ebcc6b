#pragma once
#include <array>
#include <cstdint>
#include <optional>

#include "model/Uuid.hpp"

namespace varkoon {

// One note. Equality covers every field, identity included.
struct Note {
  Uuid id = Uuid::random();
  int64_t pitch = 60;
  int64_t start = 0;
  int64_t length = 1;
  int64_t velocity = velocityMax;  // a level, 0 to velocityMax
  // Effects, heard on the pulse and wave channels only.
  std::optional<int64_t> slide{};  // the pitch reached at the note's end
  int64_t vibrato = 0;           // depth 0 (none) to vibratoMax
  std::array<int64_t, 2> arp{0, 0};  // semitones above the pitch, 0 to arpMax each
  // The pulse and wave channels' sound: 0 the channel's own, else one of its
  // further instruments (Instrument::maxIndex). A noise note's pitch names its drum.
  int64_t instrument = 0;

  static constexpr int64_t velocityMax = 15;  // full level
  static constexpr int64_t vibratoMax = 3;
  // The depth in semitones each vibrato value plays.
  static constexpr std::array<float, vibratoMax + 1> vibratoSemitones{0, 0.25f, 0.5f, 1};
  static constexpr int64_t arpMax = 12;

  bool hasEffects() const { return slide || vibrato != 0 || arp[0] != 0 || arp[1] != 0; }

  friend bool operator==(const Note&, const Note&) = default;
};

}  // namespace varkoon

template <>
struct std::hash<varkoon::Note> {
  size_t operator()(const varkoon::Note& n) const noexcept {
    size_t h = std::hash<varkoon::Uuid>{}(n.id);
    for (const int64_t v : {n.pitch, n.start, n.length, n.velocity})
      h = h * 1099511628211ull ^ std::hash<int64_t>{}(v);
    for (const int64_t v : {n.slide.value_or(-1), n.vibrato, n.arp[0], n.arp[1], n.instrument})
      h = h * 1099511628211ull ^ std::hash<int64_t>{}(v);
    return h;
  }
};
