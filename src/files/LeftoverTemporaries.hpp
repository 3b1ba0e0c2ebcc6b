#pragma once
#include <filesystem>

namespace varkoon {

// Removes the hidden temporary files that interrupted atomic writes left in
// `folder`: regular files named as the atomic write names them, once settled
// (untouched for a minute, or named by a process that has ended), and never
// one whose lock a write still holds, so that a write in progress elsewhere
// keeps its file. Anything that cannot be removed is left; nothing is
// reported.
void removeLeftoverTemporaries(const std::filesystem::path& folder);

// The same beside one file, for its own temporary files only: the other
// files of the folder are not this program's business. A link is followed to
// the file it names, beside which the atomic write works.
void removeLeftoverTemporariesOf(const std::filesystem::path& file);

}  // namespace varkoon
