#pragma once
#include <cstdint>
#include <filesystem>

#include "files/FileRead.hpp"
#include "model/Project.hpp"
#include "document/ProjectStore.hpp"

namespace varkoon::testkit {

// Songs told apart by their tempo, for tests of what a save wrote where.
inline Project songWithTempo(int64_t tempo) {
  Project p;
  p.tempo = tempo;
  return p;
}

// The tempo of the song in the file, 0 when there is none.
inline int64_t tempoIn(const std::filesystem::path& path) {
  const auto bytes = readWholeFile(path);
  if (!bytes) return 0;
  const auto decoded = project_store::decode(bytes.value());
  return decoded ? decoded.value().tempo : 0;
}

}  // namespace varkoon::testkit
