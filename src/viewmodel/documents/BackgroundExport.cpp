/*
 * Runs a job on a thread of its own; thread_ is declared last, so the atomics the job reports
 * through exist before it starts.
 */
#include "viewmodel/documents/BackgroundExport.hpp"

namespace varkoon {

BackgroundExport::BackgroundExport(Job job)
    : thread_([this, job = std::move(job)] {
        result_ = job([this](double done) {
          progress_.store(done, std::memory_order_relaxed);
          return !cancelled_.load();
        });
        finished_.store(true, std::memory_order_release);
      }) {}

BackgroundExport::~BackgroundExport() {
  cancel();
  thread_.join();
}

}  // namespace varkoon
