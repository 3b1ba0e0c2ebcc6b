// Import of a 10,000-note MIDI file: four tracks of 2,500 notes (a melody
// with 625 overlapping chord tones on top, a second voice, a bass and drums
// on channel 10), 480 ticks a quarter, into a song of 4-bar patterns.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <fstream>

#include "import/ImportedSong.hpp"
#include "import/MidiBytes.hpp"
#include "files/FileRead.hpp"
#include "support/TempDir.hpp"

namespace {

// Every C++ allocation of the program counted, for the peak of the heap in
// use: unlike the resident set, it does not hide memory in pages freed before.
std::atomic<size_t> heapInUse{0}, heapPeak{0};

}  // namespace

void* operator new(size_t size) {
  void* const p = std::malloc(size == 0 ? 1 : size);
  if (!p) throw std::bad_alloc();
  const size_t now = heapInUse += malloc_usable_size(p);
  for (size_t peak = heapPeak; now > peak && !heapPeak.compare_exchange_weak(peak, now);) {}
  return p;
}
void operator delete(void* p) noexcept {
  if (!p) return;
  heapInUse -= malloc_usable_size(p);
  std::free(p);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }
// The standard library's temporary buffers take the nothrow form.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void operator delete(void* p, const std::nothrow_t&) noexcept { operator delete(p); }

namespace {

using namespace varkoon;
using namespace varkoon::midi_bytes;

constexpr int notesPerTrack = 2500;

std::string tenThousandNotes() {
  std::vector<std::vector<Event>> tracks{{tempo(0, 132)}};
  const int channels[] = {0, 1, 2, 9};
  for (const int channel : channels) {
    std::vector<Event> events{name(channel == 9 ? "Drums" : "Part")};
    for (int i = 0; i < notesPerTrack; ++i) {
      const int key = channel == 9 ? 35 + i % 12 : 40 + (i * 7 + channel * 5) % 40;
      // Every fourth melody note starts a chord tone that overlaps the next note.
      const bool chord = channel == 0 && i % 4 == 0;
      events.push_back(on(0, channel, key, 1 + i % 127));
      if (chord) events.push_back(on(0, channel, key + 4, 90));
      events.push_back(off(120, channel, key));
      if (chord) events.push_back(off(0, channel, key + 4));
    }
    tracks.push_back(std::move(events));
  }
  return file(1, 480, tracks);
}

void BM_ParseMidi(benchmark::State& state) {
  const std::string bytes = tenThousandNotes();
  for (auto _ : state) benchmark::DoNotOptimize(midi_file::parse(bytes));
  state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_ParseMidi)->Unit(benchmark::kMillisecond);

// What File ▸ Import MIDI… does after the file is read: the plan, the first
// guess, the song and its document model.
void BM_ImportMidi(benchmark::State& state) {
  const std::string bytes = tenThousandNotes();
  for (auto _ : state) {
    auto plan = midi_import::ImportPlan::of(midi_file::parse(bytes).value());
    const auto imported = midi_import::buildSong(plan, plan.firstSettings());
    benchmark::DoNotOptimize(midi_import::projectOf(imported.song));
  }
  auto plan = midi_import::ImportPlan::of(midi_file::parse(bytes).value());
  state.counters["notes"] = static_cast<double>(plan.file.noteCount());
  state.counters["slots"] = static_cast<double>(midi_import::buildSong(plan, plan.firstSettings()).report.slots);
}
BENCHMARK(BM_ImportMidi)->Unit(benchmark::kMillisecond);

// A hostile file's worst case: 100,000 notes that start together and are
// never released, under the priority that reorders them most.
void BM_ImportHeldNotes(benchmark::State& state) {
  std::vector<Event> events;
  for (int i = 0; i < 100'000; ++i) events.push_back(on(0, 0, 36 + i % 60));
  events.push_back(raw(64, {0xB0, 7, 100}));
  const std::string bytes = file(0, 4, {events});
  for (auto _ : state) {
    auto plan = midi_import::ImportPlan::of(midi_file::parse(bytes).value());
    auto settings = plan.firstSettings();
    settings.priority.fill(MonoPriority::highest);
    benchmark::DoNotOptimize(midi_import::buildSong(plan, settings));
  }
}
BENCHMARK(BM_ImportHeldNotes)->Unit(benchmark::kMillisecond);

// The largest MIDI file the reader takes, 16 MB of nothing but held notes
// (5.6 million note-ons in running status, never released), read from disk
// and imported as File ▸ Import MIDI… does, with the peak resident memory.
void BM_ImportLargestFileOfHeldNotes(benchmark::State& state) {
  std::string midi = file(0, 480, {{on(0, 0, 36)}});
  const std::string end = midi.substr(midi.size() - 4);
  midi.resize(midi.size() - 4);
  for (int i = 0; midi.size() + 3 + end.size() <= maxReadSize; ++i) midi += bytes({0, 36 + i % 60, 1 + i % 127});
  midi += end;
  const uint32_t trackLength = static_cast<uint32_t>(midi.size() - 22);
  midi.replace(18, 4, bigEndian(trackLength, 4));
  const testkit::TempDir dir;
  std::ofstream(dir / "held.mid", std::ios::binary) << midi;
  const double megabytes = static_cast<double>(midi.size()) / (1 << 20);
  std::string().swap(midi);  // only the import's own memory is measured
  size_t peak = 0;
  for (auto _ : state) {
    const size_t before = heapPeak = heapInUse.load();
    auto plan = midi_import::ImportPlan::of(midi_file::read(dir / "held.mid").value());
    benchmark::DoNotOptimize(midi_import::projectOf(midi_import::buildSong(plan, plan.firstSettings()).song));
    peak = std::max(peak, heapPeak - before);
  }
  state.counters["peak_MB"] = static_cast<double>(peak) / (1 << 20);  // of heap, above what the loop holds
  state.counters["file_MB"] = megabytes;
}
BENCHMARK(BM_ImportLargestFileOfHeldNotes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
