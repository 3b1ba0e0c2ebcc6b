#pragma once
#include <functional>

namespace varkoon {

// Qt's xcb platform ends the process with exit(1) when the connection to the
// X server breaks (the server died, an SSH tunnel dropped): the event loop
// never returns and aboutToQuit never runs. The last thing it does first is
// log "The X11 connection broke …" on the thread that found the break (the
// main thread, dispatching events). This hook watches the log for that line
// and runs `onLoss` once there, before the warning goes on to the handler
// that was installed before. One instance at a time; the previous handler
// comes back when it goes.
class DisplayConnectionLoss {
 public:
  explicit DisplayConnectionLoss(std::function<void()> onLoss);
  ~DisplayConnectionLoss();
  DisplayConnectionLoss(const DisplayConnectionLoss&) = delete;
  DisplayConnectionLoss& operator=(const DisplayConnectionLoss&) = delete;

  bool active() const;

 private:
  const std::function<void()> onLoss_;
};

}  // namespace varkoon
