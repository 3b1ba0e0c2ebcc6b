/*
 * Reads a file into a string in chunks until read() reports the end, so the size need not be known
 * beforehand.
 */
#include "FileRead.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace varkoon {

Result<std::string> readWholeFile(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Result<std::string>::failure(path.string() + ": " + std::strerror(errno));
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      // Saved before close(), which may set errno itself and so hide the reason the read failed.
      const int error = errno;
      ::close(fd);
      return Result<std::string>::failure(path.string() + ": " + std::strerror(error));
    }
    bytes.append(buffer, static_cast<size_t>(got));
  }
  ::close(fd);
  return bytes;
}

}  // namespace varkoon
