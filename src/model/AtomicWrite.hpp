#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace varkoon {

// The one way this program writes a file: a temporary file in the target's
// folder, flushed and fsynced, renamed over the target, then the folder
// fsynced. Readers see the old file or the new one, never a torn one.
// Returns the system's description of the failure, or nothing on success; on
// failure the temporary file is removed and the old target is untouched.
std::optional<std::string> atomicWrite(const std::filesystem::path& target, std::string_view bytes);

}  // namespace varkoon
