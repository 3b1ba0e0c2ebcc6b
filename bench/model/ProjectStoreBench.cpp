// Encode and decode of a dense 16-bar song: every channel full of notes.
#include <benchmark/benchmark.h>

#include "document/ProjectStore.hpp"
#include "support/DenseSong.hpp"

namespace {

using varkoon::bench::denseSong;

void BM_Encode(benchmark::State& state) {
  const auto song = denseSong();
  for (auto _ : state) benchmark::DoNotOptimize(varkoon::project_store::encode(song));
  // One note per tick on each of four channels: 16 bars give 256 ticks, so 4 * 256 = 1024.
  state.counters["notes"] = 4.0 * song.totalTicks();
}
BENCHMARK(BM_Encode)->Unit(benchmark::kMicrosecond);

void BM_Decode(benchmark::State& state) {
  // Encoded once ahead of the loop, so the timing covers decoding alone.
  const auto bytes = varkoon::project_store::encode(denseSong());
  for (auto _ : state) benchmark::DoNotOptimize(varkoon::project_store::decode(bytes));
  state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_Decode)->Unit(benchmark::kMicrosecond);

}  // namespace

// Defines main(), so this file cannot be linked with another one that does.
BENCHMARK_MAIN();
