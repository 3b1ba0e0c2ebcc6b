// Export to a Game Boy song of the longest song that fits its 127 orders:
// 127 slots of 4-bar patterns, every channel busy on every tick with
// arpeggios, slides and vibrato, at a tempo that alternates speeds; the plan
// (rows, orders, instruments, speeds) and the file's bytes.
#include <benchmark/benchmark.h>

#include "audio/Songs.hpp"
#include "export/UgeExporter.hpp"
#include "export/UgeWriter.hpp"

namespace {

varkoon::Project longestSong() {
  varkoon::Project p = varkoon::testkit::expressiveSong(4, 125);
  p.order.assign(varkoon::uge::maxOrders, p.order[0]);
  return p;
}

void UgeExportOfTheLongestSong(benchmark::State& state) {
  const varkoon::Project song = longestSong();
  size_t bytes = 0;
  for (auto _ : state) {
    const auto planned = varkoon::uge::planSong(song, "Longest", varkoon::uge::gbStudioRate);
    bytes = varkoon::uge::fileBytes(planned.value().song).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(UgeExportOfTheLongestSong)->Unit(benchmark::kMillisecond);

}  // namespace
