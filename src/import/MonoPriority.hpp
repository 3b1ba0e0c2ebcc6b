#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "model/Note.hpp"

namespace varkoon {

// Which note a mono channel plays while its source holds several at once:
// the newest, highest or lowest held note, returning to one still held once it
// wins again; or of the notes starting together the highest (top) or lowest
// (bottom), which a later start ends, as a melody or a bass line is played.
enum class MonoPriority { newest, highest, lowest, top, bottom };

namespace mono_priority {
inline constexpr std::array allCases{MonoPriority::newest, MonoPriority::highest, MonoPriority::lowest,
                                     MonoPriority::top, MonoPriority::bottom};

constexpr std::string_view rawValue(MonoPriority p) {
  switch (p) {
    case MonoPriority::newest: return "newest";
    case MonoPriority::highest: return "highest";
    case MonoPriority::lowest: return "lowest";
    case MonoPriority::top: return "top";
    case MonoPriority::bottom: return "bottom";
  }
  return "";
}

constexpr std::string_view label(MonoPriority p) {
  switch (p) {
    case MonoPriority::newest: return "NEWEST";
    case MonoPriority::highest: return "HIGHEST";
    case MonoPriority::lowest: return "LOWEST";
    case MonoPriority::top: return "TOP";
    case MonoPriority::bottom: return "BOTTOM";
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
  int64_t velocity = Note::velocityMax;
  std::optional<int64_t> slide{};  // semitones by the note's end
  int64_t vibrato = 0;
  std::array<int64_t, 2> arp{0, 0};
  int64_t program = 0;  // the file's, on a pulse or wave channel
  friend bool operator==(const GridNote&, const GridNote&) = default;
};

struct MonoLine {
  std::vector<GridNote> notes;
  int64_t leftOut = 0;  // notes that never sound: others won wherever they were held
};

// One note at a time: wherever notes overlap the winner sounds. `notes` are
// in the file's order; of equal ones the later wins.
MonoLine monoLine(const std::vector<GridNote>& notes, MonoPriority priority);

}  // namespace varkoon
