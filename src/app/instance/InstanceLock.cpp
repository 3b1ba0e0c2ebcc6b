/*
 * Tries once, without waiting, to lock the file, creating it if missing; the constructor settles
 * the state for good.
 */
#include "app/instance/InstanceLock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>

namespace varkoon {

InstanceLock::InstanceLock(const QString& path) {
  // O_CLOEXEC keeps programs started from here from inheriting the descriptor, which would hold
  // the lock after this process ends.
  fd_ = open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK,
             S_IRUSR | S_IWUSR);
  if (fd_ < 0) {
    problem_ = path + ": " + QString::fromLocal8Bit(std::strerror(errno));
    return;
  }
  if (flock(fd_, LOCK_EX | LOCK_NB) == 0) {
    state_ = State::held;
  } else if (errno == EWOULDBLOCK) {
    state_ = State::takenByAnother;
  } else {
    problem_ = path + ": " + QString::fromLocal8Bit(std::strerror(errno));
  }
}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) close(fd_);
}

}  // namespace varkoon
