#include "files/AtomicWrite.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "files/FileDescriptor.hpp"
#include "files/FileKind.hpp"
#include "model/PrintableText.hpp"
#include "model/Result.hpp"
#include "files/TemporaryName.hpp"

namespace varkoon {
namespace {

namespace fs = std::filesystem;

// Linux's own limit on links followed while resolving one path.
constexpr int maxLinkHops = 40;

// The file a write to `target` must replace: `target` itself, or the end of
// the chain of symbolic links that starts there.
Result<fs::path> followLinks(fs::path target) {
  for (int hop = 0; hop < maxLinkHops; ++hop) {
    struct stat status {};
    if (::lstat(target.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return target;
    std::error_code error;
    const auto next = fs::read_symlink(target, error);
    if (error) return Result<fs::path>::failure(error.message());
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  return Result<fs::path>::failure(std::strerror(ELOOP));
}

// What a new file must match of the one it replaces.
struct Ownership {
  mode_t mode;
  uid_t owner;
  gid_t group;
};

}  // namespace

// The temporary file beside the target, and the steps that put it in the
// target's place.
class AtomicFile::Temporary {
 public:
  explicit Temporary(fs::path target) : target_(std::move(target)) {}
  ~Temporary() {
    // The lock (a member) is released only after the name is gone.
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
  }
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;

  std::optional<std::string> open();
  std::optional<std::string> writeAt(uint64_t offset, const char* from, size_t count);
  ssize_t readAt(uint64_t offset, char* into, size_t count) const;
  // Synced and named beside the target, closed: only the rename is left.
  std::optional<std::string> stage(uint64_t size);
  std::optional<std::string> replace();

 private:
  std::optional<std::string> failure(const char* what, int error) const {
    return std::string(what) + " " + printableText(target_.string()) + ": " + std::strerror(error);
  }
  std::optional<std::string> refuse(const std::string& why) const {
    return "cannot replace " + printableText(target_.string()) + ": " + why;
  }

  std::optional<std::string> inspect();
  std::optional<std::string> create(bool unnamed);
  std::optional<std::string> copyIntoNamedFile(uint64_t size);
  bool named();

  const fs::path target_;
  fs::path file_, folder_, temporary_;
  std::optional<Ownership> existing_;
  FileDescriptor fd_{-1};
  // Holds the file's lock from its creation until it has replaced the target
  // or is gone, so that a cleaner of leftovers leaves it alone meanwhile.
  FileDescriptor lock_{-1};
  bool unnamed_ = false;
};

std::optional<std::string> AtomicFile::Temporary::open() {
  if (auto error = inspect()) return error;
  return create(true);
}

std::optional<std::string> AtomicFile::Temporary::stage(uint64_t size) {
  if (::fsync(fd_.get()) != 0) return failure("cannot write", errno);
  // Linking an unnamed file in needs /proc or privilege; without them the
  // bytes are copied into a named temporary file instead.
  if (!named())
    if (auto error = copyIntoNamedFile(size)) return error;
  if (fd_.close() != 0) return failure("cannot write", errno);
  return std::nullopt;
}

std::optional<std::string> AtomicFile::Temporary::inspect() {
  auto file = followLinks(target_);
  if (!file) return refuse(file.error());
  file_ = std::move(file).value();
  folder_ = file_.has_parent_path() ? file_.parent_path() : fs::path(".");
  struct stat status {};
  // A target that cannot be looked at is treated as new; creating the
  // temporary file beside it then reports the real reason.
  if (::stat(file_.c_str(), &status) != 0) return std::nullopt;
  if (!S_ISREG(status.st_mode)) return refuse(std::string("not a regular file but ") + fileKind(status.st_mode));
  existing_ = Ownership{static_cast<mode_t>(status.st_mode & 07777), status.st_uid, status.st_gid};
  return std::nullopt;
}

// Prefers a file without a name, which vanishes by itself if the program dies
// before the rename; filesystems without O_TMPFILE get a hidden named one.
std::optional<std::string> AtomicFile::Temporary::create(bool unnamed) {
  // Private until the old file's mode is set, so that a failing fchmod never
  // leaves the new file more open than the old one.
  const mode_t mode = existing_ ? 0600 : 0666;
  fd_.reset(unnamed ? ::open(folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode) : -1);
  unnamed_ = fd_.valid();
  if (!unnamed_) {
    if (unnamed && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return failure("cannot create", errno);
    temporary_ = folder_ / temporaryNameFor(file_.filename().string());
    fd_.reset(::open(temporary_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (!fd_.valid()) {
      const int error = errno;
      temporary_.clear();
      return failure("cannot create", error);
    }
  }
  // A fresh file nobody else can hold yet; a filesystem without locks
  // merely goes without.
  ::flock(fd_.get(), LOCK_EX | LOCK_NB);
  lock_.reset(::dup(fd_.get()));
  if (existing_) {
    // Only root may give a file away; anyone else keeps their own ownership.
    [[maybe_unused]] const int ignored = ::fchown(fd_.get(), existing_->owner, existing_->group);
    ::fchmod(fd_.get(), existing_->mode);
  }
  return std::nullopt;
}

std::optional<std::string> AtomicFile::Temporary::writeAt(uint64_t offset, const char* from, size_t count) {
  while (count > 0) {
    const ssize_t written = ::pwrite(fd_.get(), from, count, static_cast<off_t>(offset));
    if (written < 0) {
      if (errno == EINTR) continue;
      return failure("cannot write", errno);
    }
    from += written, count -= static_cast<size_t>(written), offset += static_cast<uint64_t>(written);
  }
  return std::nullopt;
}

ssize_t AtomicFile::Temporary::readAt(uint64_t offset, char* into, size_t count) const {
  ssize_t n = -1;
  do n = ::pread(fd_.get(), into, count, static_cast<off_t>(offset));
  while (n < 0 && errno == EINTR);
  return n;
}

std::optional<std::string> AtomicFile::Temporary::copyIntoNamedFile(uint64_t size) {
  const FileDescriptor unnamed(::dup(fd_.get()));
  if (!unnamed.valid()) return failure("cannot write", errno);
  if (auto error = create(false)) return error;
  std::vector<char> buffer(1 << 16);
  for (uint64_t at = 0; at < size;) {
    const ssize_t n = ::pread(unnamed.get(), buffer.data(), std::min<uint64_t>(buffer.size(), size - at),
                              static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return failure("cannot write", n < 0 ? errno : EIO);
    if (auto error = writeAt(at, buffer.data(), static_cast<size_t>(n))) return error;
    at += static_cast<uint64_t>(n);
  }
  if (::fsync(fd_.get()) != 0) return failure("cannot write", errno);
  return std::nullopt;
}

// Gives an unnamed temporary file its hidden name, just before the rename;
// tells whether the temporary file has a name.
bool AtomicFile::Temporary::named() {
  if (!unnamed_) return true;
  temporary_ = folder_ / temporaryNameFor(file_.filename().string());
  const auto self = "/proc/self/fd/" + std::to_string(fd_.get());
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary_.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  // Without /proc, AT_EMPTY_PATH does the same for a privileged process.
  if (::linkat(fd_.get(), "", AT_FDCWD, temporary_.c_str(), AT_EMPTY_PATH) == 0) return true;
  temporary_.clear();
  return false;
}

std::optional<std::string> AtomicFile::Temporary::replace() {
  if (::rename(temporary_.c_str(), file_.c_str()) != 0) return failure("cannot replace", errno);
  temporary_.clear();
  lock_.reset(-1);
  // Makes the rename durable; a folder that cannot be opened for this is not
  // a failure of the write itself.
  const FileDescriptor folder(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.valid()) ::fsync(folder.get());
  return std::nullopt;
}

Result<std::unique_ptr<AtomicFile>> AtomicFile::open(const std::filesystem::path& target) {
  auto temporary = std::make_unique<Temporary>(target);
  if (auto error = temporary->open()) return Result<std::unique_ptr<AtomicFile>>::failure(std::move(*error));
  return std::unique_ptr<AtomicFile>(new AtomicFile(std::move(temporary)));
}

AtomicFile::AtomicFile(std::unique_ptr<Temporary> temporary) : temporary_(std::move(temporary)) {}
AtomicFile::~AtomicFile() = default;

size_t AtomicFile::write(const void* from, size_t count) {
  if (error_) return 0;
  if ((error_ = temporary_->writeAt(position_, static_cast<const char*>(from), count))) return 0;
  position_ += count;
  size_ = std::max(size_, position_);
  return count;
}

size_t AtomicFile::read(void* into, size_t count) {
  const size_t wanted = position_ < size_ ? static_cast<size_t>(std::min<uint64_t>(count, size_ - position_)) : 0;
  const ssize_t n = wanted > 0 ? temporary_->readAt(position_, static_cast<char*>(into), wanted) : 0;
  if (n <= 0) return 0;
  position_ += static_cast<uint64_t>(n);
  return static_cast<size_t>(n);
}

bool AtomicFile::seek(int64_t offset, int whence) {
  const int64_t base = whence == SEEK_CUR ? static_cast<int64_t>(position_)
                       : whence == SEEK_END ? static_cast<int64_t>(size_)
                                            : 0;
  if (base + offset < 0) return false;
  position_ = static_cast<uint64_t>(base + offset);
  return true;
}

std::optional<std::string> AtomicFile::stage() {
  if (!error_ && !staged_) {
    error_ = temporary_->stage(size_);
    staged_ = true;
  }
  return error_;
}

std::optional<std::string> AtomicFile::commit() {
  if (auto error = stage()) return error;
  return temporary_->replace();
}

std::optional<std::string> atomicWrite(const std::filesystem::path& target, std::string_view bytes) {
  auto file = AtomicFile::open(target);
  if (!file) return file.error();
  file.value()->write(bytes.data(), bytes.size());
  return file.value()->commit();
}

AtomicWriteSet::AtomicWriteSet() = default;
AtomicWriteSet::~AtomicWriteSet() = default;

std::optional<std::string> AtomicWriteSet::stage(std::unique_ptr<AtomicFile> file) {
  if (auto error = file->stage()) {
    staged_.clear();
    return error;
  }
  staged_.push_back(std::move(file));
  return std::nullopt;
}

std::optional<std::string> AtomicWriteSet::stage(const std::filesystem::path& target, std::string_view bytes) {
  auto file = AtomicFile::open(target);
  if (!file) {
    staged_.clear();
    return file.error();
  }
  file.value()->write(bytes.data(), bytes.size());
  return stage(std::move(file).value());
}

std::optional<std::string> AtomicWriteSet::commit() {
  for (auto& file : staged_)
    if (auto error = file->commit()) {
      staged_.clear();
      return error;
    }
  staged_.clear();
  return std::nullopt;
}

}  // namespace varkoon
