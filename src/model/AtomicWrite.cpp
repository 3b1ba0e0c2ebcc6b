#include "AtomicWrite.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "FileDescriptor.hpp"
#include "FileKind.hpp"
#include "PrintableText.hpp"
#include "Result.hpp"
#include "TemporaryName.hpp"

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

class AtomicWriter {
 public:
  AtomicWriter(fs::path target, std::string_view bytes) : target_(std::move(target)), bytes_(bytes) {}
  ~AtomicWriter() { discard(); }
  AtomicWriter(const AtomicWriter&) = delete;
  AtomicWriter& operator=(const AtomicWriter&) = delete;

  // The bytes in a complete, fsynced temporary file beside the target.
  std::optional<std::string> stage();
  // The temporary file renamed over the target.
  std::optional<std::string> commit();

 private:
  std::optional<std::string> failure(const char* what, int error) const {
    return std::string(what) + " " + printableText(target_.string()) + ": " + std::strerror(error);
  }
  std::optional<std::string> refuse(const std::string& why) const {
    return "cannot replace " + printableText(target_.string()) + ": " + why;
  }

  std::optional<std::string> inspect();
  std::optional<std::string> prepare(bool unnamed);
  std::optional<std::string> create(bool unnamed);
  std::optional<std::string> fill();
  bool named();
  void discard();

  const fs::path target_;
  const std::string_view bytes_;  // only while staging
  fs::path file_, folder_, temporary_;
  std::optional<Ownership> existing_;
  FileDescriptor fd_{-1};
  bool unnamed_ = false;
};

std::optional<std::string> AtomicWriter::stage() {
  if (auto error = inspect()) return error;
  auto error = prepare(true);
  // Linking an unnamed file in needs /proc or privilege; without them the
  // bytes go into a named temporary file instead.
  if (!error && !named()) error = prepare(false);
  if (!error && fd_.close() != 0) error = failure("cannot write", errno);
  if (error) discard();
  return error;
}

void AtomicWriter::discard() {
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

std::optional<std::string> AtomicWriter::inspect() {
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

std::optional<std::string> AtomicWriter::prepare(bool unnamed) {
  if (auto error = create(unnamed)) return error;
  return fill();
}

// Prefers a file without a name, which vanishes by itself if the program dies
// before the rename; filesystems without O_TMPFILE get a hidden named one.
std::optional<std::string> AtomicWriter::create(bool unnamed) {
  // Private until the old file's mode is set, so that a failing fchmod never
  // leaves the new file more open than the old one.
  const mode_t mode = existing_ ? 0600 : 0666;
  fd_.reset(unnamed ? ::open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode) : -1);
  unnamed_ = fd_.valid();
  if (!unnamed_) {
    if (unnamed && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return failure("cannot create", errno);
    temporary_ = folder_ / temporaryNameFor(file_.filename().string());
    fd_.reset(::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (!fd_.valid()) {
      const int error = errno;
      temporary_.clear();
      return failure("cannot create", error);
    }
  }
  if (existing_) {
    // Only root may give a file away; anyone else keeps their own ownership.
    [[maybe_unused]] const int ignored = ::fchown(fd_.get(), existing_->owner, existing_->group);
    ::fchmod(fd_.get(), existing_->mode);
  }
  return std::nullopt;
}

std::optional<std::string> AtomicWriter::fill() {
  for (std::string_view rest = bytes_; !rest.empty();) {
    const ssize_t written = ::write(fd_.get(), rest.data(), rest.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return failure("cannot write", errno);
    }
    rest.remove_prefix(static_cast<size_t>(written));
  }
  if (::fsync(fd_.get()) != 0) return failure("cannot write", errno);
  return std::nullopt;
}

// Gives an unnamed temporary file its hidden name, just before the rename;
// tells whether the temporary file has a name.
bool AtomicWriter::named() {
  if (!unnamed_) return true;
  temporary_ = folder_ / temporaryNameFor(file_.filename().string());
  const auto self = "/proc/self/fd/" + std::to_string(fd_.get());
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary_.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  // Without /proc, AT_EMPTY_PATH does the same for a privileged process.
  if (::linkat(fd_.get(), "", AT_FDCWD, temporary_.c_str(), AT_EMPTY_PATH) == 0) return true;
  temporary_.clear();
  return false;
}

std::optional<std::string> AtomicWriter::commit() {
  if (::rename(temporary_.c_str(), file_.c_str()) != 0) return failure("cannot replace", errno);
  temporary_.clear();
  // Makes the rename durable; a folder that cannot be opened for this is not
  // a failure of the write itself.
  const FileDescriptor folder(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.valid()) ::fsync(folder.get());
  return std::nullopt;
}

std::optional<std::string> atomicWrite(const std::filesystem::path& target, std::string_view bytes) {
  AtomicWriter writer(target, bytes);
  if (auto error = writer.stage()) return error;
  return writer.commit();
}

AtomicWriteSet::AtomicWriteSet() = default;
AtomicWriteSet::~AtomicWriteSet() = default;

std::optional<std::string> AtomicWriteSet::stage(const std::filesystem::path& target, std::string_view bytes) {
  auto writer = std::make_unique<AtomicWriter>(target, bytes);
  if (auto error = writer->stage()) {
    staged_.clear();
    return error;
  }
  staged_.push_back(std::move(writer));
  return std::nullopt;
}

std::optional<std::string> AtomicWriteSet::commit() {
  for (auto& writer : staged_)
    if (auto error = writer->commit()) {
      staged_.clear();
      return error;
    }
  staged_.clear();
  return std::nullopt;
}

}  // namespace varkoon
