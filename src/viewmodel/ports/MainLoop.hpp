#pragma once
#include <functional>
#include <memory>

namespace varkoon {

// Main-thread scheduling for the view model. Callbacks run on the main thread
// between other operations; work too long for a frame runs on the loop's one
// background thread and hands its result back with post(). Whoever holds a
// handle decides how long its callback may fire: cancelling or destroying the
// handle stops it, so a callback never needs to keep its owner alive.
class MainLoop {
 public:
  using Callback = std::function<void()>;

  class Handle {
   public:
    virtual ~Handle() = default;  // also stops the timer or task
    virtual void cancel() = 0;
  };

  // A wake-up for the main thread that a thread which must never allocate
  // or wait (a MIDI thread) may ring. Destroying it stops its callback; no
  // thread may ring it after that.
  class Bell {
   public:
    virtual ~Bell() = default;
    // Any thread. The callback runs on the main thread soon after, once for
    // all the rings before it ran.
    virtual void ring() noexcept = 0;
  };

  virtual ~MainLoop() = default;

  // Fires every `intervalSeconds`, also while menus, drags and modal dialogs
  // run. The callback may destroy its own handle (a timer that stops itself).
  [[nodiscard]] virtual std::unique_ptr<Handle> startRepeatingTimer(double intervalSeconds,
                                                                    Callback callback) = 0;
  // Fires once, `delaySeconds` from now, unless cancelled before.
  [[nodiscard]] virtual std::unique_ptr<Handle> scheduleTask(double delaySeconds, Callback callback) = 0;

  // Runs `work` off the main thread, after all work given before it. Work
  // touches nothing the main thread uses: it takes copies and posts back.
  virtual void runInBackground(Callback work) = 0;
  // Returns once all work given so far has finished (main thread).
  virtual void waitForBackground() = 0;
  // Runs `callback` on the main thread soon, unless the loop has gone first.
  // Any thread may call it.
  virtual void post(Callback callback) = 0;
  // Main thread; `callback` runs on it at each ring (see Bell).
  [[nodiscard]] virtual std::unique_ptr<Bell> makeBell(Callback callback) = 0;
};

}  // namespace varkoon
