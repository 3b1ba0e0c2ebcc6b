#pragma once
#include <filesystem>

namespace varkoon {

// Removes the hidden temporary files that interrupted atomic writes left in
// `folder` (regular files named as the atomic write names them, untouched for
// a minute, so that a write still in progress elsewhere keeps its file).
// Anything that cannot be removed is left; nothing is reported.
void removeLeftoverTemporaries(const std::filesystem::path& folder);

}  // namespace varkoon
