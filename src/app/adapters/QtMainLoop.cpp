#include "app/adapters/QtMainLoop.hpp"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QObject>
#include <QSocketNotifier>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cmath>

namespace varkoon {

namespace {

std::chrono::milliseconds milliseconds(double seconds) {
  return std::chrono::milliseconds(std::max<long>(0, std::lround(seconds * 1000)));
}

// Each handle owns its QTimer outright, so cancelling or destroying a handle
// can only ever stop its own timer (Qt hands freed timer ids out again, so a
// handle that only named its timer by id could stop a newer one).
class TimerHandle final : public MainLoop::Handle {
 public:
  TimerHandle(double seconds, bool repeating, MainLoop::Callback callback, std::weak_ptr<QtMainLoop::Lifetime> loop)
      : callback_(std::make_shared<const MainLoop::Callback>(std::move(callback))), loop_(std::move(loop)) {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setSingleShot(!repeating);
    timer_.setInterval(milliseconds(seconds));
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { fire(); });
    timer_.start();
  }
  void cancel() override { timer_.stop(); }

 private:
  void fire() {
    // A timer whose loop has gone fires no more, as if the loop took it along.
    if (loop_.expired()) {
      timer_.stop();
      return;
    }
    // The callback may destroy this handle: keep the callable alive on the
    // stack and touch no member after it returns.
    const auto callback = callback_;
    (*callback)();
  }

  QTimer timer_;
  std::shared_ptr<const MainLoop::Callback> callback_;
  std::weak_ptr<QtMainLoop::Lifetime> loop_;
};

// An eventfd watched by the main loop: a ring is one write(), which neither
// allocates nor waits, and the counter it adds to folds many rings into one.
class EventBell final : public MainLoop::Bell {
 public:
  explicit EventBell(MainLoop::Callback callback)
      : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)), notifier_(fd_, QSocketNotifier::Read), callback_(std::move(callback)) {
    QObject::connect(&notifier_, &QSocketNotifier::activated, &notifier_, [this] { answer(); });
  }
  ~EventBell() override {
    notifier_.setEnabled(false);
    ::close(fd_);
  }
  EventBell(const EventBell&) = delete;
  EventBell& operator=(const EventBell&) = delete;

  // One write until the main thread answers: a burst of thousands of MIDI
  // events then costs the ringing thread (JACK's, which must finish its
  // period in time or the server drops events) one system call, not one each.
  void ring() noexcept override {
    if (rung_.exchange(true, std::memory_order_acq_rel)) return;
    const uint64_t one = 1;
    (void)!::write(fd_, &one, sizeof one);
  }

 private:
  // Cleared before the callback, so a ring while it runs is answered again.
  void answer() {
    uint64_t rings = 0;
    if (::read(fd_, &rings, sizeof rings) != sizeof rings) return;
    rung_.store(false, std::memory_order_release);
    callback_();
  }

  const int fd_;
  std::atomic<bool> rung_ = false;
  QSocketNotifier notifier_;
  MainLoop::Callback callback_;
};

}  // namespace

QtMainLoop::QtMainLoop()
    : lifetime_(std::make_shared<Lifetime>()),
      receiver_(std::make_unique<QObject>()),
      background_(std::make_unique<QThreadPool>()) {
  background_->setMaxThreadCount(1);  // one thread, so work runs in the order given
  background_->setExpiryTimeout(-1);
}

// The background work ends before the receiver of what it posts goes.
QtMainLoop::~QtMainLoop() { background_->waitForDone(); }

std::unique_ptr<MainLoop::Handle> QtMainLoop::startRepeatingTimer(double intervalSeconds, Callback callback) {
  return start(intervalSeconds, true, std::move(callback));
}

std::unique_ptr<MainLoop::Handle> QtMainLoop::scheduleTask(double delaySeconds, Callback callback) {
  return start(delaySeconds, false, std::move(callback));
}

void QtMainLoop::runInBackground(Callback work) { background_->start(std::move(work)); }

void QtMainLoop::waitForBackground() { background_->waitForDone(); }

// Queued to the receiver's thread; Qt drops what is queued for a receiver
// when it is destroyed.
void QtMainLoop::post(Callback callback) {
  QMetaObject::invokeMethod(receiver_.get(), std::move(callback), Qt::QueuedConnection);
}

std::unique_ptr<MainLoop::Bell> QtMainLoop::makeBell(Callback callback) {
  return std::make_unique<EventBell>(std::move(callback));
}

std::unique_ptr<MainLoop::Handle> QtMainLoop::start(double seconds, bool repeating, Callback callback) {
  return std::make_unique<TimerHandle>(seconds, repeating, std::move(callback), lifetime_);
}

}  // namespace varkoon
