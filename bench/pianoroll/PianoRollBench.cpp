// Drawing cost of the piano-roll canvas: during playback it is repainted 60
// times a second, so one paint of the visible part must stay well under a frame.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <random>

#include "ui/pianoroll/PianoRollGeometry.hpp"
#include "ui/pianoroll/PianoRollPainter.hpp"
#include "viewmodel/support/ViewModelHarness.hpp"

namespace varkoon {
namespace {

// 16 bars with `own` notes on the selected channel and `ghosts` on each other melodic one.
Project busySong(int own, int ghosts) {
  Project project;
  project.bars = 16;
  std::mt19937 random(7);
  const auto fill = [&](Channel& channel, int count) {
    for (int i = 0; i < count; ++i) {
      Note note;
      note.pitch = std::uniform_int_distribution<int64_t>(36, 96)(random);
      note.start = std::uniform_int_distribution<int64_t>(0, 251)(random);
      note.length = std::uniform_int_distribution<int64_t>(1, 4)(random);
      channel.notes.push_back(note);
    }
  };
  fill(project.channels[0], own);
  fill(project.channels[1], ghosts);
  fill(project.channels[2], ghosts);
  fill(project.channels[3], 200);
  return project;
}

struct Scene {
  testkit::ViewModelHarness harness;
  PianoRollGeometry geometry = PianoRollGeometry::make(harness.vm->project(), 0, {1066, 600}, 1);
  Scene(int own, int ghosts) : harness(busySong(own, ghosts)) {
    ProjectViewModel::Selection selection;
    const auto& notes = harness.vm->project().channels[0].notes;
    for (size_t i = 0; i < notes.size(); i += 10) selection.insert(notes[i].id);
    harness.vm->setSelection(selection);
  }
};

// What Qt does for a paint event: clip to the dirty part, paint in canvas coordinates.
void paintRegion(benchmark::State& state, const QRect& dirty, int own = 2000, int ghosts = 1000) {
  const Scene scene(own, ghosts);
  QImage image(dirty.size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.translate(-dirty.topLeft());
    painter.setClipRect(dirty);
    paintPianoRoll(painter, *scene.harness.vm, scene.geometry, dirty);
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
}

void visibleCanvas(benchmark::State& state) { paintRegion(state, QRect(600, 180, 1100, 560)); }
BENCHMARK(visibleCanvas)->Unit(benchmark::kMillisecond);

// The same without notes, and with notes but no ghosts: where the time goes.
void visibleEmptyCanvas(benchmark::State& state) { paintRegion(state, QRect(600, 180, 1100, 560), 0, 0); }
BENCHMARK(visibleEmptyCanvas)->Unit(benchmark::kMillisecond);

void visibleCanvasWithoutGhosts(benchmark::State& state) { paintRegion(state, QRect(600, 180, 1100, 560), 2000, 0); }
BENCHMARK(visibleCanvasWithoutGhosts)->Unit(benchmark::kMillisecond);

void wholeCanvas(benchmark::State& state) { paintRegion(state, QRect(0, 0, 2304, 915)); }
BENCHMARK(wholeCanvas)->Unit(benchmark::kMillisecond);

// One playhead step repaints only the strip it left and the one it entered.
void playheadStrip(benchmark::State& state) { paintRegion(state, QRect(1034, 180, 14, 560)); }
BENCHMARK(playheadStrip)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace varkoon

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("QT_SCALE_FACTOR", "1", 1);
  const QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return EXIT_SUCCESS;
}
