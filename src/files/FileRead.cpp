#include "files/FileRead.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "files/FileDescriptor.hpp"
#include "files/FileKind.hpp"
#include "model/PrintableText.hpp"

namespace varkoon {
namespace {

Result<std::string> failure(const std::filesystem::path& path, const std::string& why) {
  return Result<std::string>::failure(printableText(path.string()) + ": " + why);
}

std::string tooLargeForASong() { return "too large for a song (over " + std::to_string(maxReadSize >> 20) + " MB)"; }

// Reads up to one byte past the limit, so that a file that grows while it is
// read (or reports a wrong size) is still refused.
Result<std::string> readAll(const std::filesystem::path& path, int fd, size_t expected, const std::string& tooLarge) {
  std::string bytes;
  bytes.resize(std::min(expected, maxReadSize) + 1);
  size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) {
      if (bytes.size() > maxReadSize) return failure(path, tooLarge);
      bytes.resize(std::min(2 * bytes.size(), maxReadSize + 1));
    }
    const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      return failure(path, std::strerror(errno));
    }
    filled += static_cast<size_t>(got);
  }
  bytes.resize(filled);
  return bytes;
}

}  // namespace

Result<std::string> readWholeFile(const std::filesystem::path& path, std::string_view tooLarge) {
  const std::string refusal = tooLarge.empty() ? tooLargeForASong() : std::string(tooLarge);
  // O_NONBLOCK keeps a named pipe without a writer from blocking the open;
  // such a file is refused below, and on a regular file the flag does nothing.
  const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd.valid()) return failure(path, std::strerror(errno));
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) return failure(path, std::strerror(errno));
  if (!S_ISREG(status.st_mode)) return failure(path, std::string("not a regular file but ") + fileKind(status.st_mode));
  if (static_cast<uint64_t>(status.st_size) > maxReadSize) return failure(path, refusal);
  try {
    return readAll(path, fd.get(), static_cast<size_t>(status.st_size), refusal);
  } catch (const std::bad_alloc&) {
    return failure(path, "not enough memory to read it");
  }
}

}  // namespace varkoon
