// Import of a 127-order Game Boy song: every channel plays a note with an
// effect on every row of 127 distinct orders, read from the bytes and played
// out into a song of 127 slots.
#include <benchmark/benchmark.h>

#include "export/UgeWriter.hpp"
#include "import/UgeImport.hpp"
#include "import/UgeReader.hpp"

namespace {

std::string busiestFile() {
  using namespace varkoon::uge;
  Song song;
  song.instruments[0] = {Instrument{.envelopePace = 2}};
  song.instruments[2] = {Instrument{.envelopePace = 1}};
  for (int32_t order = 0; order < static_cast<int32_t>(maxOrders); ++order)
    for (size_t c = 0; c < 4; ++c) {
      Pattern p{.key = static_cast<int32_t>(song.patterns.size())};
      for (size_t row = 0; row < rowsPerPattern; ++row)
        p.cells[row] = {.note = static_cast<int32_t>((order + row * 5 + c) % 60), .instrument = 1,
                        .effect = row % 2 ? effect::arpeggio : effect::vibrato, .parameter = 0x37};
      song.patterns.push_back(p);
      song.orders[c].push_back(p.key);
    }
  return fileBytes(song);
}

void UgeImportOf127Orders(benchmark::State& state) {
  const std::string bytes = busiestFile();
  for (auto _ : state) {
    const auto song = varkoon::uge::parseSong(bytes);
    const auto imported = varkoon::uge::importSong(song.value(), varkoon::uge::gbStudioRate);
    benchmark::DoNotOptimize(imported.value().project.order.size());
  }
  state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(UgeImportOf127Orders)->Unit(benchmark::kMillisecond);

}  // namespace
