#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "audio/CompiledSong.hpp"
#include "audio/Voice.hpp"

namespace varkoon {

// The synthesizer: sequencer clock, four voices, mixer and a 20 Hz high-pass,
// producing mono float samples block by block.
//
// Threads: render() belongs to the render thread (the audio device's, or the
// caller's during an offline export); everything else is for the main thread.
// They share only the current song (storageLock_), the published tick
// (tickLock_) and the finished flag; the render thread only ever tries those
// locks and never waits for them. rewind() and silence() are requests the
// render thread carries out at the start of its next block. The render thread
// never allocates or frees: it reads songs through plain pointers, and the
// main thread keeps every song it published alive until the render thread
// has moved past it.
class ChipCore {
 public:
  static constexpr float masterGain = 0.22f;
  static constexpr float highPassRC = 0.007957748f;  // 1 / (2π × 20 Hz)

  // Songs are never null; the sample rate is positive.
  ChipCore(std::shared_ptr<const CompiledSong> song, double sampleRate);
  ChipCore(const ChipCore&) = delete;
  ChipCore& operator=(const ChipCore&) = delete;

  // Main thread.
  void update(std::shared_ptr<const CompiledSong> song);
  // Playback starts again at `fromTick` (clamped into the song).
  void rewind(int64_t fromTick = 0);
  void silence();
  int64_t publishedTick() const;  // -1 while stopped, rewound or finished
  bool finished() const { return finishedFlag_.load(std::memory_order_acquire); }
  double sampleRate() const { return sampleRate_; }

  // Render thread. Fills `frames` (not negative) samples; never allocates,
  // frees, logs or waits.
  void render(float* into, int frames) noexcept;

 private:
  struct Published {
    std::shared_ptr<const CompiledSong> song;
    uint64_t generation;
  };

  void takeSong() noexcept;
  void carryOutRequests() noexcept;
  void advanceTick(int64_t total) noexcept;
  void mixRun(float* into, int frames) noexcept;
  void highPass(float* into, int frames) noexcept;
  void publishTick() noexcept;
  void releaseSongsNotInUse(uint64_t takenGeneration);

  // Holds the shared locks the way a stalled main thread would.
  friend class ChipCoreLockHolder;

  const double sampleRate_;
  const float sampleRateFloat_;
  const float hpCoefficient_;

  // Main thread only: everything published that the render thread may still read.
  std::vector<Published> alive_;
  uint64_t lastGeneration_ = 0;

  // Shared: the current song, with its generation and the generation the
  // render thread took last (so the main thread knows what it may release).
  mutable std::mutex storageLock_;
  const CompiledSong* storedSong_;
  uint64_t storedGeneration_ = 0;
  uint64_t takenGeneration_ = 0;

  // Shared: the published tick.
  mutable std::mutex tickLock_;
  int64_t tickBox_ = -1;

  std::atomic<bool> finishedFlag_{false};
  std::atomic<bool> rewindRequested_{false};
  std::atomic<int64_t> rewindTo_{0};
  std::atomic<bool> silenceRequested_{false};

  // Render thread only.
  const CompiledSong* song_;
  std::array<Voice, 4> voices_{};
  std::array<int64_t, 4> instruments_{};  // what each voice plays, looked up in the pattern every block
  int64_t currentTick_ = -1;
  double samplesToNextTick_ = 0;
  bool finished_ = false;
  float hpX_ = 0;
  float hpY_ = 0;
};

}  // namespace varkoon
