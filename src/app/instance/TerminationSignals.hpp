#pragma once
#include <QObject>
#include <array>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace varkoon {

// Turns SIGTERM, SIGINT and SIGHUP into a call of `onSignal` on the main
// thread. The handler only writes one byte to a pipe; a socket notifier on the
// event loop reads it and does the work. A signal the editor was started with
// ignored stays ignored. One instance at a time; the previous handlers come
// back when it goes.
class TerminationSignals final : public QObject {
 public:
  explicit TerminationSignals(std::function<void()> onSignal, QObject* parent = nullptr);
  ~TerminationSignals() override;
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

  bool active() const { return notifier_ != nullptr; }

 private:
  void drain();

  std::function<void()> onSignal_;
  std::array<int, 2> pipe_{-1, -1};
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace varkoon
