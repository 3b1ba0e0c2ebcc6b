#pragma once
#include <array>
#include <cstdint>
#include <optional>

namespace varkoon {

// One entry of the song's order: for each of the four channels, the index of
// one of its patterns, or none for silence.
struct Slot {
  std::array<std::optional<int64_t>, 4> cells{0, 0, 0, 0};

  friend bool operator==(const Slot&, const Slot&) = default;
};

}  // namespace varkoon
