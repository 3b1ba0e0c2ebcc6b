#pragma once
#include <QString>

namespace varkoon {

// An advisory lock (flock) on a file: the kernel lets it go when its owner
// ends in any way, so a crash, a kill or a power cut never leaves a lock
// behind, and what the file contains (nothing, garbage, a process id of
// another program) does not matter. The file itself stays: removing it would
// let two launches lock two different files of the same name.
class InstanceLock {
 public:
  enum class State { held, takenByAnother, unusable };

  explicit InstanceLock(const QString& path);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  State state() const { return state_; }
  // Why the lock could not be used, when `state()` is `unusable`.
  const QString& problem() const { return problem_; }

 private:
  int fd_ = -1;
  State state_ = State::unusable;
  QString problem_;
};

}  // namespace varkoon
