// Encode and decode of a dense 16-bar song: every channel full of notes.
#include <benchmark/benchmark.h>

#include "model/ProjectStore.hpp"

namespace {

varkoon::Project denseSong() {
  varkoon::Project p;
  p.bars = 16;
  for (size_t c = 0; c < p.channels.size(); ++c) {
    const bool drums = p.channels[c].kind == varkoon::ChannelKind::noise;
    for (int64_t t = 0; t < p.totalTicks(); ++t) {
      varkoon::Note n;
      n.pitch = drums ? t % 4 : 48 + t % 24;
      n.start = t;
      n.length = 1;
      p.channels[c].notes.push_back(n);
    }
  }
  return p;
}

void BM_Encode(benchmark::State& state) {
  const auto song = denseSong();
  for (auto _ : state) benchmark::DoNotOptimize(varkoon::project_store::encode(song));
  state.counters["notes"] = 4.0 * song.totalTicks();
}
BENCHMARK(BM_Encode)->Unit(benchmark::kMicrosecond);

void BM_Decode(benchmark::State& state) {
  const auto bytes = varkoon::project_store::encode(denseSong());
  for (auto _ : state) benchmark::DoNotOptimize(varkoon::project_store::decode(bytes));
  state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_Decode)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
