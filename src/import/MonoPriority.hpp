#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace varkoon {

// Which note a mono channel plays while its source holds several at once.
enum class MonoPriority { newest, highest, lowest };

namespace mono_priority {
inline constexpr std::array allCases{MonoPriority::newest, MonoPriority::highest, MonoPriority::lowest};

constexpr std::string_view rawValue(MonoPriority p) {
  switch (p) {
    case MonoPriority::newest: return "newest";
    case MonoPriority::highest: return "highest";
    case MonoPriority::lowest: return "lowest";
  }
  return "";
}

constexpr std::string_view label(MonoPriority p) {
  switch (p) {
    case MonoPriority::newest: return "NEWEST";
    case MonoPriority::highest: return "HIGHEST";
    case MonoPriority::lowest: return "LOWEST";
  }
  return "";
}

constexpr std::optional<MonoPriority> fromRaw(std::string_view raw) {
  for (const auto p : allCases)
    if (rawValue(p) == raw) return p;
  return std::nullopt;
}
}  // namespace mono_priority

// A note on the song's grid, as the mono line is resolved.
struct GridNote {
  int64_t start = 0;
  int64_t end = 0;
  int64_t pitch = 60;
  int64_t velocity = 15;
  friend bool operator==(const GridNote&, const GridNote&) = default;
};

// One note at a time: wherever notes overlap the winner sounds, and a note
// that lost a stretch sounds again from where it wins once more (as a mono
// synthesizer returns to a held key). `notes` are in the file's order.
std::vector<GridNote> monoLine(const std::vector<GridNote>& notes, MonoPriority priority);

}  // namespace varkoon
