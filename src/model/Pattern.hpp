#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "model/Note.hpp"

namespace varkoon {

// A channel's pattern: `bars` long, placed in the song's slots. Shared
// immutably, so an undo snapshot or a second slot costs a pointer.
struct Pattern {
  static constexpr size_t maxNameLength = 32;  // bytes

  // "A", "B", … "Z", "AA", "AB", … for the pattern at `index`.
  static std::string defaultName(size_t index);

  std::string name = "A";
  std::vector<Note> notes;  // insertion order, not sorted

  friend bool operator==(const Pattern&, const Pattern&) = default;
};

using PatternPtr = std::shared_ptr<const Pattern>;

}  // namespace varkoon
