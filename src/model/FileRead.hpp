#pragma once
#include <filesystem>
#include <string>

#include "Result.hpp"

namespace varkoon {

// Reads a whole file, or describes why it could not.
Result<std::string> readWholeFile(const std::filesystem::path& path);

}  // namespace varkoon
