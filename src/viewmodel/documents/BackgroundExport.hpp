#pragma once
#include <atomic>
#include <filesystem>
#include <optional>
#include <thread>

#include "export/ExportError.hpp"
#include "export/ExportSettings.hpp"
#include "model/Project.hpp"

namespace varkoon {

// One audio export on a thread of its own, of the copy of the song it was
// given. The calls are for the thread that made it; the export thread only
// renders, encodes and writes through the atomic write.
class BackgroundExport {
 public:
  BackgroundExport(Project song, ExportSettings settings, std::filesystem::path to);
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
