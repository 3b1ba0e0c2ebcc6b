/*
 * Provides the main loop's timers on top of Qt's timer events. start() converts the seconds,
 * registers the callback with the shared TimerHost and returns a TimerHandle that holds the
 * timer's id and a weak reference to the host. Qt then calls timerEvent(), which looks the
 * callback up by id, and destroying the handle cancels its timer.
 */
#include "app/QtMainLoop.hpp"

#include <QObject>
#include <QTimerEvent>
#include <chrono>
#include <cmath>
#include <map>

namespace varkoon {

// One QObject carries every timer: a handle only names its timer, so a
// callback may destroy its own handle (or the loop) while it runs.
class QtMainLoop::TimerHost final : public QObject {
 public:
  int add(std::chrono::milliseconds interval, bool repeating, Callback callback) {
    const int id = startTimer(interval, Qt::PreciseTimer);
    // startTimer() returns 0 when it fails. No entry is made then, and the handle's later
    // remove(0) finds nothing.
    if (id != 0) entries_[id] = Entry{repeating, std::make_shared<const Callback>(std::move(callback))};
    return id;
  }

  void remove(int id) {
    if (entries_.erase(id) > 0) killTimer(id);
  }

 protected:
  void timerEvent(QTimerEvent* event) override {
    const auto found = entries_.find(event->timerId());
    if (found == entries_.end()) return;
    // This copy of the shared_ptr keeps the function alive during the call, even if the callback
    // cancels its own handle and so erases the entry.
    const auto callback = found->second.callback;
    // A one-shot timer is removed before its callback runs, so a nested event loop inside the
    // callback cannot fire it a second time.
    if (!found->second.repeating) remove(event->timerId());
    (*callback)();
  }

 private:
  struct Entry {
    bool repeating = false;
    std::shared_ptr<const Callback> callback;
  };
  std::map<int, Entry> entries_;
};

namespace {

class TimerHandle final : public MainLoop::Handle {
 public:
  TimerHandle(std::weak_ptr<QtMainLoop::TimerHost> host, int id) : host_(std::move(host)), id_(id) {}
  ~TimerHandle() override { cancel(); }
  void cancel() override {
    // A handle may outlive the loop; lock() then gives null and there is nothing left to cancel.
    if (const auto host = host_.lock()) host->remove(id_);
  }

 private:
  std::weak_ptr<QtMainLoop::TimerHost> host_;
  int id_;
};

std::chrono::milliseconds milliseconds(double seconds) {
  // Rounds to the nearest millisecond and raises negative times to 0: 0.0166 s becomes 17 ms, and
  // -1 s becomes 0, which fires as soon as the event loop gets to it.
  return std::chrono::milliseconds(std::max<long>(0, std::lround(seconds * 1000)));
}

}  // namespace

QtMainLoop::QtMainLoop() : host_(std::make_shared<TimerHost>()) {}
QtMainLoop::~QtMainLoop() = default;

std::unique_ptr<MainLoop::Handle> QtMainLoop::startRepeatingTimer(double intervalSeconds, Callback callback) {
  return start(intervalSeconds, true, std::move(callback));
}

std::unique_ptr<MainLoop::Handle> QtMainLoop::scheduleTask(double delaySeconds, Callback callback) {
  return start(delaySeconds, false, std::move(callback));
}

std::unique_ptr<MainLoop::Handle> QtMainLoop::start(double seconds, bool repeating, Callback callback) {
  return std::make_unique<TimerHandle>(host_, host_->add(milliseconds(seconds), repeating, std::move(callback)));
}

}  // namespace varkoon
