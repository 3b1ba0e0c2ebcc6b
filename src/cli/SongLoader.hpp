#pragma once
#include <optional>
#include <string_view>

#include "model/Project.hpp"

namespace varkoon::cli {

// Reads and decodes a song; on failure prints the editor's own message on
// standard error and gives nothing.
std::optional<Project> loadSong(std::string_view path);

}  // namespace varkoon::cli
