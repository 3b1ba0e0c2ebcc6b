#pragma once
#include <atomic>
#include <functional>
#include <optional>
#include <thread>

#include "export/ExportError.hpp"
#include "export/ExportProgress.hpp"

namespace varkoon {

// One export on a thread of its own. The job owns what it writes (a copy of
// the song) and reports through the progress it is given, which says whether
// to go on. The calls are for the thread that made it; the export thread
// only runs the job.
class BackgroundExport {
 public:
  using Job = std::function<std::optional<ExportError>(const ExportProgress& progress)>;

  explicit BackgroundExport(Job job);
  // Cancels an export still running and waits for its thread.
  ~BackgroundExport();
  BackgroundExport(const BackgroundExport&) = delete;
  BackgroundExport& operator=(const BackgroundExport&) = delete;

  // The export stops at its next chunk and writes nothing.
  void cancel() { cancelled_.store(true); }
  double progress() const { return progress_.load(std::memory_order_relaxed); }
  bool finished() const { return finished_.load(std::memory_order_acquire); }
  // Once finished: the failure, if any (a cancel is one).
  const std::optional<ExportError>& result() const { return result_; }

 private:
  std::atomic<bool> cancelled_{false};
  std::atomic<double> progress_{0};
  std::atomic<bool> finished_{false};
  std::optional<ExportError> result_;  // written by the thread before finished_
  std::thread thread_;
};

}  // namespace varkoon
