/*
 * Checks that a job runs on its own thread, publishes progress and a result, and can be cancelled.
 * The job is handed a progress function whose return value tells it whether to go on, so a cancel
 * takes effect at its next report.
 */
#include "viewmodel/documents/BackgroundExport.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace varkoon {
namespace {

// Polls for up to 20 seconds, so a stuck job fails the test instead of hanging it.
void waitUntilFinished(const BackgroundExport& job) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!job.finished() && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(job.finished());
}

TEST(BackgroundExport, RunsTheJobAndPublishesItsProgressAndResult) {
  BackgroundExport job([](const ExportProgress& progress) -> std::optional<ExportError> {
    if (!progress(0.25)) return ExportError{ExportError::Kind::cancelled, {}};
    return ExportError{ExportError::Kind::failed, "disk full"};
  });
  waitUntilFinished(job);
  EXPECT_EQ(job.progress(), 0.25);
  ASSERT_TRUE(job.result());
  EXPECT_EQ(job.result()->detail, "disk full");
}

// A job that goes on until told to stop ends with the cancel it was given.
TEST(BackgroundExport, ACancelReachesTheJobThroughItsProgress) {
  BackgroundExport job([](const ExportProgress& progress) -> std::optional<ExportError> {
    while (progress(0.5)) std::this_thread::yield();
    return ExportError{ExportError::Kind::cancelled, {}};
  });
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (job.progress() == 0 && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
  EXPECT_FALSE(job.finished());
  job.cancel();
  waitUntilFinished(job);
  ASSERT_TRUE(job.result());
  EXPECT_EQ(job.result()->kind, ExportError::Kind::cancelled);
}

}  // namespace
}  // namespace varkoon
