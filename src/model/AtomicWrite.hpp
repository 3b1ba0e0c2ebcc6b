#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

class AtomicWriter;

// The atomic write of several files that change together: stage() prepares
// each file's complete temporary file, and commit() renames them all only
// once every one is staged. A failing stage() removes every temporary file
// staged so far, as does a set destroyed before its commit, so no target has
// changed. Every failure a full disk or a folder in the way can cause comes
// from stage(); commit() fails only when a target changed meanwhile.
class AtomicWriteSet {
 public:
  AtomicWriteSet();
  ~AtomicWriteSet();
  AtomicWriteSet(const AtomicWriteSet&) = delete;
  AtomicWriteSet& operator=(const AtomicWriteSet&) = delete;

  std::optional<std::string> stage(const std::filesystem::path& target, std::string_view bytes);
  std::optional<std::string> commit();

 private:
  std::vector<std::unique_ptr<AtomicWriter>> staged_;
};

}  // namespace varkoon
