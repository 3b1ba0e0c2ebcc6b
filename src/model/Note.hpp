#pragma once
#include <cstdint>

#include "Uuid.hpp"

namespace varkoon {

// One note. Equality covers every field, identity included.
struct Note {
  Uuid id = Uuid::random();
  int64_t pitch = 60;
  int64_t start = 0;
  int64_t length = 1;
  int64_t velocity = 15;

  friend bool operator==(const Note&, const Note&) = default;
};

}  // namespace varkoon

template <>
struct std::hash<varkoon::Note> {
  size_t operator()(const varkoon::Note& n) const noexcept {
    size_t h = std::hash<varkoon::Uuid>{}(n.id);
    for (const int64_t v : {n.pitch, n.start, n.length, n.velocity})
      h = h * 1099511628211ull ^ std::hash<int64_t>{}(v);
    return h;
  }
};
