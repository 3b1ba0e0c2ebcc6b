#include "files/LeftoverTemporaries.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <system_error>

#include "files/FileDescriptor.hpp"
#include "files/TemporaryName.hpp"

namespace varkoon {
namespace {

namespace fs = std::filesystem;

constexpr auto settledAge = std::chrono::minutes(1);

// The atomic write holds its file's lock while the file has a name, so a
// held lock is a write still going on, in whatever process namespace.
// Where locks cannot be told, nothing is held.
bool isHeld(const fs::path& file) {
  const FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  return fd.valid() && ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

bool writerHasEnded(const std::string& name) {
  const auto pid = temporaryNameWriter(name);
  return pid && ::kill(static_cast<pid_t>(*pid), 0) != 0 && errno == ESRCH;
}

// Untouched for a minute, or named by a process that has ended; never while
// its lock is held.
bool isSettled(const fs::directory_entry& entry, fs::file_time_type now) {
  std::error_code error;
  const auto modified = entry.last_write_time(error);
  if (error) return false;
  const bool old = now - modified >= settledAge;
  return (old || writerHasEnded(entry.path().filename().string())) && !isHeld(entry.path());
}

template <class Named>
void removeIn(const fs::path& folder, const Named& named) {
  std::error_code error;
  const auto now = fs::file_time_type::clock::now();
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code ignored;
    if (named(it->path().filename().string()) && it->is_regular_file(ignored) && !it->is_symlink(ignored) &&
        isSettled(*it, now))
      fs::remove(it->path(), ignored);
  }
}

}  // namespace

void removeLeftoverTemporaries(const fs::path& folder) {
  removeIn(folder, [](const std::string& name) { return isTemporaryName(name); });
}

void removeLeftoverTemporariesOf(const fs::path& document) {
  std::error_code error;
  const auto file = fs::canonical(document, error);
  const auto& target = error ? document : file;
  const std::string own = target.filename().string();
  removeIn(target.has_parent_path() ? target.parent_path() : fs::path("."), [&own](const std::string& name) { return isTemporaryNameOf(name, own); });
}

}  // namespace varkoon
