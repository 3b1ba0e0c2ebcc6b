#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Result.hpp"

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

// The same write for a file too large to hold in memory, fed piece by piece:
// open() makes the temporary file, which is then written, read back and
// sought in like any file (the encoders go back to fill in headers), and
// commit() replaces the target with it as atomicWrite does. Dropped without a
// commit, it leaves nothing behind and the target as it was.
class AtomicFile {
 public:
  static Result<std::unique_ptr<AtomicFile>> open(const std::filesystem::path& target);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Like fwrite and fread at the position, which they move on; a failed
  // write returns less than `count` and is kept for commit() to report.
  size_t write(const void* from, size_t count);
  size_t read(void* into, size_t count);
  // Like fseek; false for a position before the start.
  bool seek(int64_t offset, int whence);
  uint64_t position() const { return position_; }
  uint64_t size() const { return size_; }
  const std::optional<std::string>& error() const { return error_; }

  // Syncs the finished file and gives it its name beside the target, so
  // that only the rename is left; what a full disk or a folder in the way
  // can make fail fails here.
  std::optional<std::string> stage();
  // The first failed write's description, or the commit's own.
  std::optional<std::string> commit();

  class Temporary;

 private:
  explicit AtomicFile(std::unique_ptr<Temporary> temporary);

  std::unique_ptr<Temporary> temporary_;
  uint64_t position_ = 0;
  uint64_t size_ = 0;
  std::optional<std::string> error_;
  bool staged_ = false;
};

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

  std::optional<std::string> stage(std::unique_ptr<AtomicFile> file);
  std::optional<std::string> stage(const std::filesystem::path& target, std::string_view bytes);
  std::optional<std::string> commit();

 private:
  std::vector<std::unique_ptr<AtomicFile>> staged_;
};

}  // namespace varkoon
