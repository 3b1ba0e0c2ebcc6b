#include "ui/pianoroll/PianoRollCanvas.hpp"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <utility>

#include "ui/pianoroll/PianoRollPainter.hpp"
#include "ui/widgets/Observe.hpp"
#include "ui/widgets/RightClickCatcher.hpp"
#include "viewmodel/ProjectViewModel.hpp"

namespace varkoon {

PianoRollCanvas::PianoRollCanvas(ProjectViewModel& vm, std::function<PianoRollGeometry()> geometry, QWidget* parent)
    : QWidget(parent), vm_(vm), geometry_(std::move(geometry)), gestures_(vm) {
  catchRightClicks(*this, [this](QPointF point) { gestures_.rightClick(point, geometry_()); });
  observeUpdate(*this, {&vm.changed().project, &vm.changed().selectedChannelIndex, &vm.changed().selection});
  observe(*this, {&vm.changed().playhead}, [this] { playheadMoved(); });
}

void PianoRollCanvas::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  paintPianoRoll(painter, vm_, geometry_(), event->rect());
  paintedPlayhead_ = vm_.playhead();
}

void PianoRollCanvas::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) gestures_.press(event->position(), geometry_());
}

void PianoRollCanvas::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons().testFlag(Qt::LeftButton)) gestures_.move(event->position(), geometry_());
}

void PianoRollCanvas::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) gestures_.release();
}

// Playback moves the playhead 60 times a second: repaint only the strips it
// leaves and enters.
void PianoRollCanvas::playheadMoved() {
  update(playheadStrip(paintedPlayhead_));
  update(playheadStrip(vm_.playhead()));
}

QRect PianoRollCanvas::playheadStrip(int64_t playhead) const {
  if (playhead < 0) return {};
  const PianoRollGeometry g = geometry_();
  return QRectF(g.x(playhead), 0, 2, g.gridHeight()).toAlignedRect().adjusted(-1, 0, 1, 0);
}

}  // namespace varkoon
