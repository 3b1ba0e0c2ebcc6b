// What the background save costs the main thread, for the largest song: the
// quiet moment's task, with the writes on a thread of their own ("worker")
// or on the calling thread ("main", as every save was written once).
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>
#include <vector>

#include "support/SharedChordSong.hpp"
#include "support/TempDir.hpp"
#include "viewmodel/documents/Autosave.hpp"
#include "viewmodel/support/ManualMainLoop.hpp"

namespace varkoon {
namespace {

// The manual clock's timers, with background work on threads of its own.
class WorkerLoop final : public MainLoop {
 public:
  explicit WorkerLoop(bool threaded) : threaded_(threaded) {}
  ~WorkerLoop() override { waitForBackground(); }
  std::unique_ptr<Handle> startRepeatingTimer(double interval, Callback callback) override {
    return clock_.startRepeatingTimer(interval, std::move(callback));
  }
  std::unique_ptr<Handle> scheduleTask(double delay, Callback callback) override {
    return clock_.scheduleTask(delay, std::move(callback));
  }
  void runInBackground(Callback work) override {
    if (!threaded_) return work();
    workers_.emplace_back(std::move(work));
  }
  void waitForBackground() override {
    for (std::thread& worker : workers_) worker.join();
    workers_.clear();
  }
  void post(Callback callback) override { clock_.post(std::move(callback)); }
  std::unique_ptr<Bell> makeBell(Callback callback) override { return clock_.makeBell(std::move(callback)); }
  void advance(double seconds) { clock_.advance(seconds); }

 private:
  bool threaded_;
  testkit::ManualMainLoop clock_;
  std::vector<std::thread> workers_;
};

void BM_BackgroundSaveStall(benchmark::State& state) {
  const bool threaded = state.range(0) == 1;
  const Project song = bench::sharedChordSong();
  const testkit::TempDir dir;
  WorkerLoop loop(threaded);
  Signal task;
  Autosave autosave(loop, dir / "Autosave.varkoon", task, {});
  for (auto _ : state) {
    autosave.schedule(song, dir / "Song.varkoon");
    const auto began = std::chrono::steady_clock::now();
    loop.advance(Autosave::quietDelay);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
    loop.waitForBackground();
    loop.advance(0);  // what the worker posted
  }
  state.SetLabel(threaded ? "worker" : "main");
  state.counters["notes"] = static_cast<double>(song.noteCount());
}
BENCHMARK(BM_BackgroundSaveStall)->ArgName("worker")->Arg(0)->Arg(1)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace varkoon
