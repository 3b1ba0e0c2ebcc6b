#include "AtomicWrite.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace varkoon {
namespace {

std::string systemError(const std::string& what, int error) {
  return what + ": " + std::strerror(error);
}

std::string temporaryName(const std::filesystem::path& target) {
  std::random_device device;
  std::string name(".");
  name += target.filename().string();
  name += ".tmp-";
  name += std::to_string(device());
  return name;
}

std::optional<std::string> writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return systemError("write failed", errno);
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return std::nullopt;
}

std::optional<std::string> fillAndSync(const std::filesystem::path& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return systemError("cannot create " + path.string(), errno);
  auto error = writeAll(fd, bytes);
  if (!error && ::fsync(fd) != 0) error = systemError("fsync failed", errno);
  if (::close(fd) != 0 && !error) error = systemError("close failed", errno);
  return error;
}

void syncFolder(const std::filesystem::path& folder) {
  // Makes the rename durable; a folder that cannot be opened for this is not
  // a failure of the write itself.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::optional<std::string> atomicWrite(const std::filesystem::path& target, std::string_view bytes) {
  const auto folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  const auto temporary = folder / temporaryName(target);
  if (auto error = fillAndSync(temporary, bytes)) {
    ::unlink(temporary.c_str());
    return error;
  }
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return systemError("cannot replace " + target.string(), error);
  }
  syncFolder(folder);
  return std::nullopt;
}

}  // namespace varkoon
