// Songs of many slots: compiling the longest allowed song's render table, and
// exporting long songs with the peak resident memory each export reaches.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "export/AudioExporter.hpp"
#include "audio/CompiledSong.hpp"
#include "support/SharedChordSong.hpp"
#include "support/TempDir.hpp"

namespace varkoon {
namespace {

// `slots` slots of `bars` bars; every channel has four patterns with a note
// on every tick, placed in turn, so every slot differs from the one before.
Project songOfSlots(int64_t bars, size_t slots, int64_t tempo) {
  Project song;
  song.bars = bars;
  song.tempo = tempo;
  for (size_t c = 0; c < song.channels.size(); ++c) {
    const bool drums = song.channels[c].kind == ChannelKind::noise;
    for (size_t p = 0; p < 4; ++p) {
      if (p > 0) song.addPattern(c);
      auto& notes = song.channels[c].notesToEdit(p);
      for (int64_t tick = 0; tick < song.totalTicks(); ++tick)
        notes.push_back(Note{.pitch = drums ? tick % 4 : 48 + static_cast<int64_t>(p) * 3 + tick % 12,
                             .start = tick, .length = 1});
    }
  }
  song.order.resize(slots);
  for (size_t s = 0; s < slots; ++s)
    for (auto& cell : song.order[s].cells) cell = static_cast<int64_t>(s % 4);
  song.loopStart = static_cast<int64_t>(slots / 8);
  return song;
}

// The longest song allowed: 1024 bars, at the slowest tempo.
Project longestSong() { return songOfSlots(16, 64, Project::tempoMin); }

// The peak resident set since the last reset, in megabytes.
double peakMegabytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return -1;
}

void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void BM_CompileLongestSong(benchmark::State& state) {
  const Project song = longestSong();
  for (auto _ : state) benchmark::DoNotOptimize(std::make_shared<const CompiledSong>(song));
  state.counters["ticks"] = static_cast<double>(song.songTicks());
}
BENCHMARK(BM_CompileLongestSong)->Unit(benchmark::kMillisecond);

// The shared-chord song of 64 and 256 slots compiled from nothing, as an
// export compiles it, and again after a tempo click with the patterns of the
// version before, as playback does.
void BM_CompileSharedChordSong(benchmark::State& state) {
  const Project song = bench::sharedChordSong(static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(std::make_shared<const CompiledSong>(song));
}
BENCHMARK(BM_CompileSharedChordSong)->ArgName("slots")->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

void BM_RecompileSharedChordSongAfterATempoClick(benchmark::State& state) {
  Project song = bench::sharedChordSong(static_cast<size_t>(state.range(0)));
  PatternCache cache;
  for (auto _ : state) {
    song.tempo = song.tempo == 120 ? 121 : 120;
    benchmark::DoNotOptimize(std::make_shared<const CompiledSong>(song, cache));
    cache.forgetUnused();
  }
}
BENCHMARK(BM_RecompileSharedChordSongAfterATempoClick)
    ->ArgName("slots")
    ->Arg(64)
    ->Arg(256)
    ->Unit(benchmark::kMillisecond);

void exportMeasured(benchmark::State& state, const Project& project, const ExportSettings& settings, const char* name) {
  const testkit::TempDir dir;
  double peak = 0;
  for (auto _ : state) {
    resetPeak();
    if (const auto error = audio_exporter::exportAudio(project, settings, dir / name))
      state.SkipWithError(error->description().c_str());
    peak = std::max(peak, peakMegabytes());
  }
  state.counters["peak_MB"] = peak;
  double bytes = 0;  // of every file written, stems included
  for (const auto& file : std::filesystem::directory_iterator(dir.path()))
    bytes += static_cast<double>(file.file_size());
  state.counters["file_MB"] = bytes / 1e6;
}

// 1024 bars at 40 BPM, 1 h 42 min: 1.6 GB of 24-bit WAV, written as it renders.
void BM_ExportLongestSongWav24(benchmark::State& state) {
  exportMeasured(state, longestSong(), {.mode = ExportMode::onePass, .format = AudioFormat::wav24}, "longest.wav");
}
BENCHMARK(BM_ExportLongestSongWav24)->Unit(benchmark::kMillisecond)->Iterations(1);

// 64 slots of one bar at 120 BPM with an intro of 8: a seamless FLAC of the
// intro and one loop pass (the loop's first pass rendered and dropped).
void BM_Export64SlotSongSeamlessFlac(benchmark::State& state) {
  exportMeasured(state, songOfSlots(1, 64, 120), {.mode = ExportMode::seamless, .format = AudioFormat::flac},
                 "slots.flac");
}
BENCHMARK(BM_Export64SlotSongSeamlessFlac)->Unit(benchmark::kMillisecond);

// The most notes a song may hold, reused in all 256 slots (34 minutes): the
// memory an export takes follows the document, not the song written out.
// Formats by index into audio_format::allCases; the last run is the 16-bit
// WAV in stems.
void BM_ExportSharedChordSongPeak(benchmark::State& state) {
  const bool stems = state.range(0) == static_cast<int64_t>(audio_format::allCases.size());
  const AudioFormat format = stems ? AudioFormat::wav16 : audio_format::allCases[static_cast<size_t>(state.range(0))];
  const std::string name = "shared." + std::string(audio_format::rawValue(format));
  state.SetLabel(stems ? name + " stems" : name);
  exportMeasured(state, bench::sharedChordSong(), {.mode = ExportMode::onePass, .stems = stems, .format = format},
                 name.c_str());
}
BENCHMARK(BM_ExportSharedChordSongPeak)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace varkoon

BENCHMARK_MAIN();
