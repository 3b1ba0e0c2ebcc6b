#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace varkoon {

// The one way this program writes a file: the bytes go into a temporary file
// in the target's folder, flushed and fsynced, which then replaces the target
// by a rename; the folder is fsynced last. Readers see the old file or the
// new one, never a torn one.
//
// A symbolic link is followed to the file it names, which is replaced while
// the link stays. An existing target keeps its mode (and its owner and group
// where this process may set them); a new one gets 0666 less the umask. A
// target that exists but is not a regular file is refused. Where the
// filesystem allows it the temporary file has no name until just before the
// rename, so an interrupted write leaves nothing behind.
//
// Returns a description of the failure naming `target` and the system's
// reason, or nothing on success; on failure the old target is untouched.
std::optional<std::string> atomicWrite(const std::filesystem::path& target, std::string_view bytes);

}  // namespace varkoon
