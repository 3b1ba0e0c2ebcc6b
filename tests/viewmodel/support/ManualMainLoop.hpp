#pragma once
#include <atomic>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "viewmodel/ports/MainLoop.hpp"

namespace varkoon::testkit {

// A main loop whose clock moves only when a test calls advance(). Timers and
// tasks fire in due order (ties in the order they were started), each at its
// own due time; callbacks may start, cancel or destroy handles, their own too.
// Background work runs at once on the caller's thread; what it posts runs
// after the callback that gave it, within the same advance(), and so does a
// bell's callback once it has been rung.
class ManualMainLoop final : public MainLoop {
 public:
  std::unique_ptr<Handle> startRepeatingTimer(double intervalSeconds, Callback callback) override {
    return add(nanoseconds(intervalSeconds), nanoseconds(intervalSeconds), std::move(callback));
  }

  std::unique_ptr<Handle> scheduleTask(double delaySeconds, Callback callback) override {
    return add(nanoseconds(delaySeconds), 0, std::move(callback));
  }

  void runInBackground(Callback work) override { work(); }
  void waitForBackground() override {}
  void post(Callback callback) override {
    const std::lock_guard lock(postedMutex_);
    posted_.push_back(std::move(callback));
  }

  std::unique_ptr<Bell> makeBell(Callback callback) override {
    auto bell = std::make_unique<ManualBell>(std::move(callback));
    bells_.push_back(bell->state);
    return bell;
  }

  void advance(double seconds) {
    runPosted();
    const int64_t target = state_->now + nanoseconds(seconds);
    while (const auto next = nextDueBy(target)) {
      auto entry = state_->entries.extract(*next);
      state_->now = entry.mapped().due;
      const auto callback = entry.mapped().callback;
      if (entry.mapped().interval > 0) {
        entry.mapped().due += entry.mapped().interval;
        state_->entries.insert(std::move(entry));
      }
      (*callback)();
      runPosted();
    }
    state_->now = target;
  }

  double now() const { return static_cast<double>(state_->now) / 1e9; }
  size_t pendingCount() const { return state_->entries.size(); }
  size_t repeatingCount() const {
    size_t count = 0;
    for (const auto& [id, entry] : state_->entries) count += entry.interval > 0 ? 1 : 0;
    return count;
  }

 private:
  struct Entry {
    int64_t due = 0;
    int64_t interval = 0;  // 0 for a one-shot task
    std::shared_ptr<const Callback> callback;
  };
  struct State {
    int64_t now = 0;
    uint64_t lastId = 0;
    std::map<uint64_t, Entry> entries;
  };

  class ManualHandle final : public Handle {
   public:
    ManualHandle(std::weak_ptr<State> state, uint64_t id) : state_(std::move(state)), id_(id) {}
    ~ManualHandle() override { cancel(); }
    void cancel() override {
      if (const auto state = state_.lock()) state->entries.erase(id_);
    }

   private:
    std::weak_ptr<State> state_;
    uint64_t id_;
  };

  struct BellState {
    std::atomic<bool> rung{false};
    Callback callback;
  };
  struct ManualBell final : Bell {
    explicit ManualBell(Callback callback) : state(std::make_shared<BellState>()) {
      state->callback = std::move(callback);
    }
    void ring() noexcept override { state->rung.store(true); }
    std::shared_ptr<BellState> state;
  };

  static int64_t nanoseconds(double seconds) { return std::llround(seconds * 1e9); }

  std::unique_ptr<Handle> add(int64_t delay, int64_t interval, Callback callback) {
    const uint64_t id = ++state_->lastId;
    state_->entries[id] = Entry{state_->now + delay, interval,
                                std::make_shared<const Callback>(std::move(callback))};
    return std::make_unique<ManualHandle>(state_, id);
  }

  std::optional<uint64_t> nextDueBy(int64_t target) const {
    std::optional<uint64_t> best;
    int64_t bestDue = target;
    for (const auto& [id, entry] : state_->entries) {
      if (entry.due > target) continue;
      if (!best || entry.due < bestDue) {
        best = id;
        bestDue = entry.due;
      }
    }
    return best;
  }

  void runPosted() {
    std::vector<Callback> due;
    {
      const std::lock_guard lock(postedMutex_);
      due.swap(posted_);
    }
    for (const Callback& callback : due) callback();
    std::erase_if(bells_, [](const std::weak_ptr<BellState>& bell) { return bell.expired(); });
    const auto bells = bells_;  // a callback may make another
    for (const auto& weak : bells)
      if (const auto bell = weak.lock(); bell && bell->rung.exchange(false)) bell->callback();
  }

  std::shared_ptr<State> state_ = std::make_shared<State>();
  std::mutex postedMutex_;
  std::vector<Callback> posted_;
  std::vector<std::weak_ptr<BellState>> bells_;
};

}  // namespace varkoon::testkit
