#pragma once
#include <memory>

#include "viewmodel/ports/MainLoop.hpp"

class QObject;
class QThreadPool;

namespace varkoon {

// The view model's timers on Qt's event loop. They are Qt timers, so they
// keep firing inside the nested loops of menus, drags and modal dialogs.
// Background work runs on one thread of a pool of its own, in order. Main
// thread only, but for post().
class QtMainLoop final : public MainLoop {
 public:
  QtMainLoop();
  ~QtMainLoop() override;
  QtMainLoop(const QtMainLoop&) = delete;
  QtMainLoop& operator=(const QtMainLoop&) = delete;

  [[nodiscard]] std::unique_ptr<Handle> startRepeatingTimer(double intervalSeconds,
                                                            Callback callback) override;
  [[nodiscard]] std::unique_ptr<Handle> scheduleTask(double delaySeconds, Callback callback) override;
  void runInBackground(Callback work) override;
  void waitForBackground() override;
  void post(Callback callback) override;
  [[nodiscard]] std::unique_ptr<Bell> makeBell(Callback callback) override;

  // Shared with every handle as a weak reference: a timer whose loop has
  // gone never fires again.
  struct Lifetime {};

 private:
  std::unique_ptr<Handle> start(double seconds, bool repeating, Callback callback);
  std::shared_ptr<Lifetime> lifetime_;
  std::unique_ptr<QObject> receiver_;  // of posted callbacks, on the main thread
  std::unique_ptr<QThreadPool> background_;
};

}  // namespace varkoon
