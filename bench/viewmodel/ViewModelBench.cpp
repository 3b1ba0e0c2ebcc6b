#include <benchmark/benchmark.h>

#include "viewmodel/ProjectViewModel.hpp"
#include "support/DenseSong.hpp"
#include "support/EveryInstrument.hpp"
#include "viewmodel/support/ViewModelHarness.hpp"

namespace varkoon {
namespace {

constexpr int64_t notesPerChannel = 256;  // one per tick of 16 bars

using bench::denseSong;

// One mouse movement of a drag: the live edit, the pattern compile for the
// chip core and the rescheduled background save.
void dragStep(benchmark::State& state, const Project& project) {
  testkit::ViewModelHarness h(project, std::nullopt);
  auto& vm = *h.vm;
  const auto& notes = vm.project().channels[0].pattern(0).notes;
  const Uuid dragged = notes[notes.size() / 2].id;
  auto edit = vm.beginEdit();
  int64_t step = 0;
  for (auto _ : state) {
    ++step;
    edit.updateNote(dragged, 48 + step % 12, step % 200, std::nullopt);
  }
  benchmark::DoNotOptimize(vm.project());
  state.counters["notes"] = static_cast<double>(vm.project().noteCount());
}

// Songs as bench::dragSong.
void BM_DragStep(benchmark::State& state) { dragStep(state, bench::dragSong(state.range(0))); }
BENCHMARK(BM_DragStep)->ArgName("song")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// One click of the tempo on the shared-chord song of 64 and 256 slots: the
// edit, its undo step, the compile for the chip core and the rescheduled
// background save, all on the main thread.
void BM_TempoStep(benchmark::State& state) {
  testkit::ViewModelHarness h(bench::sharedChordSong(static_cast<size_t>(state.range(0))), std::nullopt);
  auto& vm = *h.vm;
  int64_t step = 0;
  for (auto _ : state) vm.setTempo(120 + ++step % 2);
}
BENCHMARK(BM_TempoStep)->ArgName("slots")->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

// As above on a song with 15 sounds on every channel, each note taking one:
// the target is today's drag step's.
void BM_DragStepWithInstruments(benchmark::State& state) {
  Project song = denseSong();
  bench::chooseEveryInstrument(song);
  dragStep(state, song);
}
BENCHMARK(BM_DragStepWithInstruments)->Unit(benchmark::kMicrosecond);

// The first move of an edit records the whole-song snapshot of its undo step.
void BM_BeginEdit(benchmark::State& state) {
  testkit::ViewModelHarness h(denseSong(), std::nullopt);
  auto& vm = *h.vm;
  const Uuid moved = vm.editedNotes()[notesPerChannel / 2].id;
  int64_t step = 0;
  const auto firstMove = [&] { vm.beginEdit().updateNote(moved, std::nullopt, ++step % 200, std::nullopt); };
  for (size_t i = 0; i < ProjectViewModel::undoLimit; ++i) firstMove();  // a full history
  for (auto _ : state) firstMove();
  const size_t perSnapshot = UndoHistory::snapshotBytes(vm.undoStack().back());
  state.counters["snapshot_bytes"] = static_cast<double>(perSnapshot);
  state.counters["history_bytes_200"] = static_cast<double>(perSnapshot * ProjectViewModel::undoLimit);
}
BENCHMARK(BM_BeginEdit)->Unit(benchmark::kMicrosecond);

// The dense song with a second note on every tick of pulse 1, an octave up,
// so that one channel holds the 500 notes of a large selection.
Project layeredDenseSong() {
  Project song = denseSong();
  auto& notes = song.channels[0].notesToEdit(0);
  for (int64_t tick = 0; tick < song.totalTicks(); ++tick)
    notes.push_back(Note{.pitch = 72 + tick % 24, .start = tick, .length = 1});
  return song;
}

void selectFirst(ProjectViewModel& vm, size_t count) {
  ProjectViewModel::Selection selection;
  const auto& notes = vm.editedNotes();
  for (size_t i = 0; i < count && i < notes.size(); ++i) selection.insert(notes[i].id);
  vm.setSelection(std::move(selection));
}

// One mouse movement of a drag of 500 selected notes: the group's clamped
// offset, the live edit of all of them, the compile and the rescheduled save.
void BM_GroupDragStep(benchmark::State& state) {
  testkit::ViewModelHarness h(layeredDenseSong(), std::nullopt);
  auto& vm = *h.vm;
  selectFirst(vm, 500);
  const std::vector<Note> group = vm.selectedNotes();
  const NoteBounds bounds = NoteBounds::of(vm.project(), vm.selectedChannel().kind);
  auto edit = vm.beginEdit();
  int64_t step = 0;
  for (auto _ : state) {
    ++step;
    const NoteOffset wanted{.ticks = step % 9 - 4, .pitch = step % 7 - 3};
    edit.updateNotes(moved(group, clampedOffset(group, wanted, bounds)));
  }
  benchmark::DoNotOptimize(vm.project());
  state.counters["selected"] = static_cast<double>(group.size());
}
BENCHMARK(BM_GroupDragStep)->Unit(benchmark::kMicrosecond);

// Duplicate of 1000 selected notes, placed after them in an otherwise dense
// song: the undo step, the copies, the compile and the new selection.
void BM_Duplicate1000(benchmark::State& state) {
  Project song = denseSong();
  auto& notes = song.channels[0].notesToEdit(0);
  notes.clear();
  for (int64_t i = 0; i < 1000; ++i) notes.push_back(Note{.pitch = 48 + i % 24, .start = i % 128, .length = 1});
  testkit::ViewModelHarness h(song, std::nullopt);
  auto& vm = *h.vm;
  for (auto _ : state) {
    state.PauseTiming();
    vm.undo();
    selectFirst(vm, 1000);
    state.ResumeTiming();
    vm.duplicate();
  }
  state.counters["added"] = static_cast<double>(vm.selection().size());
}
BENCHMARK(BM_Duplicate1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace varkoon
