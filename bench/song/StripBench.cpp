// Drawing cost of the sequencer strip of the longest song: 256 slots of
// 4-bar patterns, every channel with 64 patterns of 48 notes spread over
// the slots. During playback the playhead repaints a narrow strip of it 60
// times a second; a song edit repaints what is in sight.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <random>

#include "ui/song/SequencerStrip.hpp"
#include "ui/song/StripCanvas.hpp"
#include "viewmodel/support/ViewModelHarness.hpp"

namespace varkoon {
namespace {

Project longestSong() {
  Project song;
  song.bars = 4;
  song.order.resize(Project::maxSlots);
  std::mt19937 random(11);
  for (size_t c = 0; c < song.channels.size(); ++c) {
    const bool drums = song.channels[c].kind == ChannelKind::noise;
    for (int p = 0; p < 64; ++p) {
      const auto index = p == 0 ? 0 : song.addPattern(c);
      auto& notes = song.channels[c].notesToEdit(static_cast<size_t>(index));
      for (int n = 0; n < 48; ++n)
        notes.push_back(Note{.id = Uuid::random(),
                             .pitch = drums ? n % 4 : std::uniform_int_distribution<int64_t>(36, 96)(random),
                             .start = n * 64 / 48,
                             .length = 2});
    }
    for (size_t s = 0; s < song.order.size(); ++s) song.order[s].cells[c] = static_cast<int64_t>(s % 64);
  }
  return song;
}

struct Scene {
  testkit::ViewModelHarness harness{longestSong()};
  SequencerStrip strip{*harness.vm, 1.0};
  Scene() {
    strip.resize(1600, strip.height());
    strip.show();
    QApplication::processEvents();
  }
};

void paint(benchmark::State& state, const QRect& dirty) {
  Scene scene;
  StripCanvas& canvas = *scene.strip.canvas();
  QImage image(canvas.size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    canvas.render(&image, dirty.topLeft(), QRegion(dirty), QWidget::RenderFlags());
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["slots"] = static_cast<double>(scene.harness.vm->project().order.size());
}

// All 256 slots at once, as after an undo in a window wide enough to show them.
void wholeStrip(benchmark::State& state) { paint(state, QRect(0, 0, 256 * 88, 110)); }
BENCHMARK(wholeStrip)->Unit(benchmark::kMillisecond);

// The part a 1600-point window shows.
void visibleStrip(benchmark::State& state) { paint(state, QRect(0, 0, 1530, 110)); }
BENCHMARK(visibleStrip)->Unit(benchmark::kMillisecond);

// One playhead step: the 4-point strips it left and entered.
void playheadStep(benchmark::State& state) { paint(state, QRect(700, 0, 8, 110)); }
BENCHMARK(playheadStep)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace varkoon
