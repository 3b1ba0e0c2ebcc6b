#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/AudioEngine.hpp"
#include "export/AudioExporter.hpp"
#include "audio/ChipCore.hpp"
#include "audio/LivePlay.hpp"
#include "audio/CompiledSong.hpp"
#include "audio/SdlAudioDevice.hpp"
#include "export/WAVExporter.hpp"
#include "audio/Songs.hpp"
#include "support/EveryInstrument.hpp"
#include "support/TempDir.hpp"

namespace varkoon {
namespace {

using testkit::denseSong;

// Rendering `song` in blocks of the benchmark's argument.
void renderInBlocks(benchmark::State& state, const Project& project) {
  ChipCore core(std::make_shared<const CompiledSong>(project), 44100);
  std::vector<float> out(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    core.render(out.data(), static_cast<int>(out.size()));
    benchmark::DoNotOptimize(out.data());
  }
  const double frames = static_cast<double>(state.iterations()) * static_cast<double>(out.size());
  state.counters["ns_per_frame"] = benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["x_realtime"] = benchmark::Counter(frames / 44100.0, benchmark::Counter::kIsRate);
}

// All four voices sound all the time: a tone on every tick of the melodic
// channels and a hat (34000 shifts per second) on every tick of the noise one.
void BM_RenderDense(benchmark::State& state) { renderInBlocks(state, denseSong(16, 300)); }
BENCHMARK(BM_RenderDense)->Arg(512)->Arg(1024);

// The dense song with every tone sliding a fifth, at the deepest vibrato and
// with a three-step arpeggio: the target is within 1.5 times the plain one.
void BM_RenderDenseWithEffects(benchmark::State& state) {
  Project song = denseSong(16, 300);
  testkit::addToneEffects(song, 7);
  renderInBlocks(state, song);
}
BENCHMARK(BM_RenderDenseWithEffects)->Arg(512)->Arg(1024);

// The dense song with a different instrument (a drum on the noise channel)
// on every note: the target is within 1.1 times the plain one.
void BM_RenderDenseWithInstruments(benchmark::State& state) {
  Project song = denseSong(16, 300);
  bench::chooseEveryInstrument(song);
  renderInBlocks(state, song);
}
BENCHMARK(BM_RenderDenseWithInstruments)->Arg(512)->Arg(1024);

// The device callback: render once, copy to the right channel.
class CapturingDevice final : public AudioDevice {
 public:
  explicit CapturingDevice(RenderSource*& source) : source_(source) {}
  Result<double> open(RenderSource& source) override {
    source_ = &source;
    return 44100.0;
  }
  std::optional<std::string> start() override { return std::nullopt; }
  void pause() override {}
  void close() override {}
  bool isRunning() const override { return true; }

 private:
  RenderSource*& source_;
};

// Time in the 512-frame callback as a share of the audio the block holds.
void reportShareOfBlock(benchmark::State& state, std::chrono::steady_clock::time_point began) {
  const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - began;
  const double blockSeconds = 512.0 / 44100.0;
  state.counters["percent_of_block"] =
      100.0 * spent.count() / (static_cast<double>(state.iterations()) * blockSeconds);
}

void BM_Callback512(benchmark::State& state) {
  RenderSource* source = nullptr;
  AudioEngine engine(std::make_unique<CapturingDevice>(source));
  engine.play(denseSong(16, 300));
  std::vector<float> left(512), right(512);
  float* const buffers[2] = {left.data(), right.data()};
  const auto began = std::chrono::steady_clock::now();
  for (auto _ : state) {
    source->renderAudio(buffers, 2, 512);
    benchmark::DoNotOptimize(right.data());
  }
  reportShareOfBlock(state, began);
}
BENCHMARK(BM_Callback512);

// The same callback with an audition sounding on top: the dense song playing
// (Arg 1) or stopped (Arg 0). A press every 100 blocks keeps the held tone
// within its 2 s limit.
void BM_Callback512WithAudition(benchmark::State& state) {
  RenderSource* source = nullptr;
  AudioEngine engine(std::make_unique<CapturingDevice>(source));
  const Project song = denseSong(16, 300);
  engine.prepare(song);
  if (state.range(0) != 0) engine.play(song);
  std::vector<float> left(512), right(512);
  float* const buffers[2] = {left.data(), right.data()};
  Channel wave = song.channels[2];
  int block = 0;
  const auto began = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (block++ % 100 == 0) engine.audition(wave, 60 + block % 12);
    source->renderAudio(buffers, 2, 512);
    benchmark::DoNotOptimize(right.data());
  }
  reportShareOfBlock(state, began);
}
BENCHMARK(BM_Callback512WithAudition)->ArgName("playing")->Arg(0)->Arg(1);

// The callback while MIDI notes flow in from another thread (a note-on and a
// note-off every block, newest-note switching on a held chord) and the
// metronome clicks over the playing dense song.
void BM_Callback512WithMidi(benchmark::State& state) {
  RenderSource* source = nullptr;
  AudioEngine engine(std::make_unique<CapturingDevice>(source));
  const Project song = denseSong(16, 300);
  engine.prepare(song);
  engine.setLiveTargets(song.channels[0], song.channels[3]);
  engine.setClicking(true);
  engine.play(song);
  std::vector<float> left(512), right(512);
  float* const buffers[2] = {left.data(), right.data()};
  for (uint8_t key : {48, 52, 55}) (void)engine.pushMidi(LiveNote::on(0, key, 100, 0));
  uint8_t key = 60;
  const auto began = std::chrono::steady_clock::now();
  for (auto _ : state) {
    (void)engine.pushMidi(LiveNote::on(key % 4 == 0 ? LiveNote::drumChannel : 0, key, 100, 0));
    (void)engine.pushMidi(LiveNote::off(0, static_cast<uint8_t>(key - 1), 0));
    key = static_cast<uint8_t>(60 + (key + 1) % 24);
    source->renderAudio(buffers, 2, 512);
    while (engine.nextTaken()) {
    }
    benchmark::DoNotOptimize(right.data());
  }
  reportShareOfBlock(state, began);
}
BENCHMARK(BM_Callback512WithMidi);

// From a MIDI note-on to the first sample of that note, in frames: the note
// arrives at every point of a 512-frame block in turn and sounds from the
// start of the next block the device renders. The counters give the frames
// from the note-on's arrival to its first sample, the mean and the worst.
void BM_MidiNoteOnToFirstSample(benchmark::State& state) {
  RenderSource* source = nullptr;
  AudioEngine engine(std::make_unique<CapturingDevice>(source));
  const Project song;
  engine.prepare(song);
  engine.setLiveTargets(song.channels[0], song.channels[3]);
  std::vector<float> left(512), right(512);
  float* const buffers[2] = {left.data(), right.data()};
  int64_t arrival = 0, total = 0, worst = 0, notes = 0;
  for (auto _ : state) {
    (void)engine.pushMidi(LiveNote::on(0, 69, 127, 0));
    source->renderAudio(buffers, 2, 512);
    int64_t first = 0;
    while (first < 512 && left[static_cast<size_t>(first)] == 0) ++first;
    const int64_t frames = (512 - arrival) + first;  // the rest of the block it came in, then the next
    total += frames;
    worst = std::max(worst, frames);
    ++notes;
    arrival = (arrival + 37) % 512;
    (void)engine.pushMidi(LiveNote::off(0, 69, 0));
    for (int i = 0; i < 4; ++i) source->renderAudio(buffers, 2, 512);
    while (engine.nextTaken()) {
    }
  }
  state.counters["mean_frames"] = static_cast<double>(total) / static_cast<double>(std::max<int64_t>(notes, 1));
  state.counters["worst_frames"] = static_cast<double>(worst);
}
BENCHMARK(BM_MidiNoteOnToFirstSample);

// What Play or a key press costs once the idle editor has closed its device:
// opening SDL's output again until the first block is pulled (the driver is
// whatever SDL_AUDIODRIVER names; the benchmark script picks `dummy`).
void BM_ReopenClosedDevice(benchmark::State& state) {
  struct FirstBlock final : RenderSource {
    std::atomic<bool> pulled{false};
    void renderAudio(float* const*, int, int) noexcept override { pulled.store(true); }
  } source;
  const auto device = makeSdlAudioDevice();
  for (auto _ : state) {
    source.pulled.store(false);
    if (const auto opened = device->open(source); !opened) return state.SkipWithError(opened.error().c_str());
    (void)device->start();
    while (!source.pulled.load()) std::this_thread::yield();
    state.PauseTiming();
    device->pause();
    device->close();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ReopenClosedDevice)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CompilePattern(benchmark::State& state) {
  const Project song = denseSong(16, 120);
  for (auto _ : state) benchmark::DoNotOptimize(std::make_shared<const CompiledSong>(song));
  state.counters["notes"] = 4.0 * 256;
}
BENCHMARK(BM_CompilePattern)->Unit(benchmark::kMicrosecond);

void BM_ExportLongestSong(benchmark::State& state) {
  const testkit::TempDir dir;
  const Project song = denseSong(16, 40);
  for (auto _ : state) {
    const auto error = wav_exporter::exportProject(song, dir / "longest.wav");
    if (error) state.SkipWithError(error->description().c_str());
  }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(dir / "longest.wav"));
}
BENCHMARK(BM_ExportLongestSong)->Unit(benchmark::kMillisecond);

// The same song as a seamless FLAC (two passes rendered, one encoded, loop
// comments added) and as 2 loops and a 5 s fade in Ogg Vorbis; compare with
// BM_ExportLongestSong for the ratio to the plain WAV.
void exportLongest(benchmark::State& state, const ExportSettings& settings, const std::string& name) {
  const testkit::TempDir dir;
  const Project song = denseSong(16, 40);
  for (auto _ : state) {
    const auto error = audio_exporter::exportAudio(song, settings, dir / name);
    if (error) state.SkipWithError(error->description().c_str());
  }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(dir / name));
}

void BM_ExportLongestSeamlessFlac(benchmark::State& state) {
  exportLongest(state, {.mode = ExportMode::seamless, .format = AudioFormat::flac}, "longest.flac");
}
BENCHMARK(BM_ExportLongestSeamlessFlac)->Unit(benchmark::kMillisecond);

void BM_ExportLongestLoopsAndFadeOgg(benchmark::State& state) {
  exportLongest(state, {.mode = ExportMode::loopsAndFade, .passes = 2, .fadeSeconds = 5, .format = AudioFormat::ogg},
                "longest.ogg");
}
BENCHMARK(BM_ExportLongestLoopsAndFadeOgg)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace varkoon

BENCHMARK_MAIN();
