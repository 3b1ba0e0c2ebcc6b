// MIDI export of songs whose written-out length is far beyond their
// document: the cost must follow the notes written, not their square.
#include <benchmark/benchmark.h>

#include "export/MidiExporter.hpp"
#include "support/DenseSong.hpp"
#include "support/SharedChordSong.hpp"

namespace varkoon {
namespace {

void BM_MidiExportSharedChords(benchmark::State& state) {
  const Project song = bench::sharedChordSong(static_cast<size_t>(state.range(0)));
  size_t bytes = 0;
  for (auto _ : state) bytes = midi_exporter::midiData(song).size();
  state.counters["written_notes"] = static_cast<double>(song.noteCount() * song.order.size());
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_MidiExportSharedChords)->ArgName("slots")->Arg(16)->Arg(256)->Unit(benchmark::kMillisecond);

void BM_MidiExportDense(benchmark::State& state) {
  const Project song = bench::denseSong();
  for (auto _ : state) benchmark::DoNotOptimize(midi_exporter::midiData(song));
}
BENCHMARK(BM_MidiExportDense)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace varkoon
