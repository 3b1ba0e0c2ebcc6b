#include "app/instance/TerminationSignals.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

namespace varkoon {
namespace {

// SIGHUP: the terminal closed or the session ended.
constexpr std::array handledSignals{SIGTERM, SIGINT, SIGHUP};

// The write end of the pipe, for the handler; -1 while no instance exists.
volatile sig_atomic_t wakeFd = -1;
struct sigaction previous[handledSignals.size()];

extern "C" void onTerminationSignal(int) {
  const int savedErrno = errno;
  const char byte = 1;
  if (wakeFd >= 0) {
    const ssize_t written = write(wakeFd, &byte, 1);  // a full pipe already holds a wake-up
    static_cast<void>(written);
  }
  errno = savedErrno;
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void()> onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal)) {
  if (wakeFd >= 0 || pipe2(pipe_.data(), O_CLOEXEC | O_NONBLOCK) != 0) return;
  wakeFd = pipe_[1];
  notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &TerminationSignals::drain);
  struct sigaction action {};
  action.sa_handler = onTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (size_t i = 0; i < handledSignals.size(); ++i) {
    sigaction(handledSignals[i], nullptr, &previous[i]);
    // Started under nohup or in the background by a shell: keep ignoring.
    if (previous[i].sa_handler != SIG_IGN) sigaction(handledSignals[i], &action, nullptr);
  }
}

TerminationSignals::~TerminationSignals() {
  if (!notifier_) return;
  for (size_t i = 0; i < handledSignals.size(); ++i) sigaction(handledSignals[i], &previous[i], nullptr);
  wakeFd = -1;
  notifier_.reset();
  close(pipe_[0]);
  close(pipe_[1]);
}

void TerminationSignals::drain() {
  char bytes[64];
  while (read(pipe_[0], bytes, sizeof bytes) > 0) {
  }
  onSignal_();
}

}  // namespace varkoon
