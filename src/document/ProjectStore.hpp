#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "model/Project.hpp"
#include "model/Result.hpp"

namespace varkoon::project_store {

inline constexpr std::string_view fileExtension = "varkoon";
inline constexpr std::string_view mimeType = "application/x-varkoon-project";

// Pretty-printed JSON with sorted keys; the same project always gives the
// same bytes.
std::string encode(const Project& project);

// The tolerant reader: absent or null values take defaults, out-of-range
// values are brought into range, wrong types and invalid raw values fail with
// a description naming the key.
Result<Project> decode(std::string_view bytes);

// $XDG_DATA_HOME/Varkoon/Autosave.varkoon (or ~/.local/share when unset or
// relative);
// creates the folder when it can. Nothing when neither variable is set.
std::optional<std::filesystem::path> autosaveURL();

}  // namespace varkoon::project_store
