#pragma once
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace varkoon {

// Whether `a` and `b` name one existing file: the same path, a symbolic link
// to it or a hard link (the same device and inode).
bool isSameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// A message refusing the first of `outputs` that is `document` itself, or
// nothing when none is.
std::optional<std::string> refuseWritingOverDocument(std::span<const std::filesystem::path> outputs,
                                                     const std::filesystem::path& document);

}  // namespace varkoon
