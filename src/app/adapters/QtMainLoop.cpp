#include "app/adapters/QtMainLoop.hpp"

#include <QObject>
#include <QThreadPool>
#include <QTimer>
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

std::unique_ptr<MainLoop::Handle> QtMainLoop::start(double seconds, bool repeating, Callback callback) {
  return std::make_unique<TimerHandle>(seconds, repeating, std::move(callback), lifetime_);
}

}  // namespace varkoon
