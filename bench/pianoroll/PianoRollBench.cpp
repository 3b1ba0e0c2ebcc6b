// Drawing cost of the piano-roll canvas: during playback it is repainted 60
// times a second, so one paint of the visible part must stay well under a frame.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <random>

#include "audio/SoundingEnd.hpp"
#include "support/DenseSong.hpp"
#include "ui/window/MainView.hpp"
#include "ui/pianoroll/PianoRollCanvas.hpp"
#include "ui/pianoroll/PianoRollGeometry.hpp"
#include "ui/pianoroll/PianoRollPainter.hpp"
#include "ui/pianoroll/PianoRollView.hpp"
#include "viewmodel/support/ViewModelHarness.hpp"

namespace varkoon {
namespace {

// 16 bars with `own` notes on the selected channel and `ghosts` on each other melodic one.
Project busySong(int own, int ghosts) {
  Project project;
  project.bars = 16;
  std::mt19937 random(7);
  const auto fill = [&](Channel& channel, int count) {
    auto& notes = channel.notesToEdit(0);
    for (int i = 0; i < count; ++i) {
      Note note;
      note.pitch = std::uniform_int_distribution<int64_t>(36, 96)(random);
      note.start = std::uniform_int_distribution<int64_t>(0, 251)(random);
      note.length = std::uniform_int_distribution<int64_t>(1, 4)(random);
      notes.push_back(note);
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
    const auto& notes = harness.vm->project().channels[0].pattern(0).notes;
    for (size_t i = 0; i < notes.size(); i += 10) selection.insert(notes[i].id);
    harness.vm->setSelection(selection);
  }
};

// What Qt does for a paint event: clip to the dirty part, paint in canvas coordinates.
void paintRegion(benchmark::State& state, const QRect& dirty, int own = 2000, int ghosts = 1000) {
  const Scene scene(own, ghosts);
  QImage image(dirty.size(), QImage::Format_ARGB32_Premultiplied);
  // The canvas keeps the ends from paint to paint.
  const std::vector<int64_t> ends = soundingEnds(scene.harness.vm->editedNotes());
  for (auto _ : state) {
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.translate(-dirty.topLeft());
    painter.setClipRect(dirty);
    paintPianoRoll(painter, *scene.harness.vm, scene.geometry, dirty, ends);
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

void sendMouse(QWidget& widget, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
  QMouseEvent event(type, at, widget.mapToGlobal(at), button, held, Qt::NoModifier);
  QApplication::sendEvent(&widget, &event);
}

// The main window at a size that shows most of the roll, painted once.
struct ShownWindow {
  QMainWindow window;
  MainView* content;
  explicit ShownWindow(ProjectViewModel& vm) : content(new MainView(vm)) {
    window.setCentralWidget(content);
    window.resize(1600, 1000);
    window.show();
    QApplication::processEvents();
  }
};

// One pointer move of a note drag in the whole window: the gesture, the
// edit, the compile for the chip core, and the repaint of what the edit
// invalidated, delivered as Qt delivers it. Songs: the dense 16-bar one (0),
// a dense 4-bar pattern in 256 slots (1), the 256-slot shared-chord song (2).
void dragStepWithRepaint(benchmark::State& state) {
  testkit::ViewModelHarness harness(bench::dragSong(state.range(0)), std::nullopt);
  const ShownWindow window(*harness.vm);
  PianoRollCanvas& canvas = *window.content->pianoRoll()->canvas();
  const PianoRollGeometry g = canvas.layout();
  const Note& pressed = harness.vm->editedNotes()[40];
  const QPointF from = g.noteRect(pressed).center();
  const QPointF points[] = {from + QPointF(g.cellWidth, -g.rowHeight), from};
  sendMouse(canvas, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  size_t step = 0;
  for (auto _ : state) {
    sendMouse(canvas, QEvent::MouseMove, points[step++ % 2], Qt::NoButton, Qt::LeftButton);
    QApplication::processEvents();
  }
  sendMouse(canvas, QEvent::MouseButtonRelease, from, Qt::LeftButton, Qt::NoButton);
  state.counters["undo_steps"] = static_cast<double>(harness.vm->undoStack().size());
}
BENCHMARK(dragStepWithRepaint)->ArgName("song")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// One click that moves the selection to another note, in the whole window
// with the busy song open: the selection change and the repaint it asks
// for, delivered as Qt delivers it.
void selectionChangeWithRepaint(benchmark::State& state) {
  testkit::ViewModelHarness harness(busySong(2000, 1000), std::nullopt);
  const ShownWindow window(*harness.vm);
  const auto& notes = harness.vm->editedNotes();
  const Uuid picked[] = {notes[100].id, notes[1500].id};
  size_t step = 0;
  for (auto _ : state) {
    harness.vm->setSelection({picked[step++ % 2]});
    QApplication::processEvents();
  }
}
BENCHMARK(selectionChangeWithRepaint)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace varkoon
