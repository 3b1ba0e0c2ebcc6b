#include "app/instance/RuntimeDirectory.hpp"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>

namespace varkoon::runtime_directory {
namespace {

std::string describe(const QString& folder, const std::string& problem) {
  return folder.toStdString() + ": " + problem;
}

QString userName() {
  if (const passwd* const entry = getpwuid(getuid()); entry && entry->pw_name && *entry->pw_name)
    return QString::fromLocal8Bit(entry->pw_name);
  return QString::number(getuid());
}

// lstat, so a symbolic link planted in the shared folder is refused rather
// than followed to a folder of someone else's choosing.
Result<QString> checkPrivate(const QString& folder) {
  struct stat status {};
  if (lstat(QFile::encodeName(folder).constData(), &status) != 0)
    return Result<QString>::failure(describe(folder, std::strerror(errno)));
  if (!S_ISDIR(status.st_mode)) return Result<QString>::failure(describe(folder, "not a folder"));
  if (status.st_uid != getuid()) return Result<QString>::failure(describe(folder, "owned by another user"));
  if ((status.st_mode & 07777) != S_IRWXU)
    return Result<QString>::failure(describe(folder, "open to other users (mode must be 0700)"));
  if (access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
    return Result<QString>::failure(describe(folder, std::strerror(errno)));
  return folder;
}

Result<QString> createPrivate(const QString& folder) {
  const QByteArray native = QFile::encodeName(folder);
  if (mkdir(native.constData(), S_IRWXU) == 0) {
    // The umask may have taken the owner's own bits; nobody else can have
    // entered a folder that is 0700 or less.
    if (chmod(native.constData(), S_IRWXU) != 0)
      return Result<QString>::failure(describe(folder, std::strerror(errno)));
  } else if (errno != EEXIST) {
    return Result<QString>::failure(describe(folder, std::strerror(errno)));
  }
  return checkPrivate(folder);
}

}  // namespace

Result<QString> locate(const QString& xdgRuntimeDir, const QString& tempFolder) {
  // The base directory rules say to ignore a relative value.
  if (QDir::isAbsolutePath(xdgRuntimeDir)) return checkPrivate(QDir::cleanPath(xdgRuntimeDir));
  return createPrivate(QDir(tempFolder).filePath("runtime-" + userName()));
}

Result<QString> locate() { return locate(qEnvironmentVariable("XDG_RUNTIME_DIR"), QDir::tempPath()); }

}  // namespace varkoon::runtime_directory
