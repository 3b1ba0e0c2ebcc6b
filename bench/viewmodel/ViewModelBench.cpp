#include <benchmark/benchmark.h>

#include "viewmodel/ProjectViewModel.hpp"
#include "support/DenseSong.hpp"
#include "viewmodel/support/ViewModelHarness.hpp"

namespace varkoon {
namespace {

constexpr int64_t notesPerChannel = 256;  // one per tick of 16 bars

using bench::denseSong;

// One mouse movement of a drag: the live edit, the pattern compile for the
// chip core and the rescheduled background save.
void BM_DragStep(benchmark::State& state) {
  testing::ViewModelHarness h(denseSong(), std::nullopt);
  auto& vm = *h.vm;
  const Uuid dragged = vm.project().channels[0].notes[notesPerChannel / 2].id;
  auto edit = vm.beginEdit();
  int64_t step = 0;
  for (auto _ : state) {
    ++step;
    edit.updateNote(dragged, 48 + step % 12, step % 200, std::nullopt);
  }
  benchmark::DoNotOptimize(vm.project());
  state.counters["notes"] = static_cast<double>(notesPerChannel * 4);
}
BENCHMARK(BM_DragStep)->Unit(benchmark::kMicrosecond);

// Opening an edit records the whole-song snapshot of its undo step.
void BM_BeginEdit(benchmark::State& state) {
  testing::ViewModelHarness h(denseSong(), std::nullopt);
  auto& vm = *h.vm;
  for (size_t i = 0; i < ProjectViewModel::undoLimit; ++i) vm.beginEdit().end();  // a full history
  for (auto _ : state) vm.beginEdit().end();
  const size_t perSnapshot = UndoHistory::snapshotBytes(vm.undoStack().back());
  state.counters["snapshot_bytes"] = static_cast<double>(perSnapshot);
  state.counters["history_bytes_200"] = static_cast<double>(perSnapshot * ProjectViewModel::undoLimit);
}
BENCHMARK(BM_BeginEdit)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace varkoon
