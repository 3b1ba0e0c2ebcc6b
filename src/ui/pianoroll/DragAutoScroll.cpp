#include "ui/pianoroll/DragAutoScroll.hpp"

#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "ui/pianoroll/PianoRollCanvas.hpp"

namespace varkoon {
namespace {

// How far `value` lies outside [low, high), negative before it.
double beyond(double value, double low, double high) {
  if (value < low) return value - low;
  if (value >= high) return value - high + 1;
  return 0;
}

}  // namespace

DragAutoScroll::DragAutoScroll(PianoRollCanvas& canvas, QScrollArea& horizontal, QScrollArea& vertical)
    : QObject(&canvas), canvas_(canvas), horizontal_(horizontal), vertical_(vertical) {
  timer_.setInterval(interval);
  connect(&timer_, &QTimer::timeout, this, [this] { step(); });
}

void DragAutoScroll::pointerAt(QPointF global) {
  global_ = global;
  if (overshoot().isNull())
    timer_.stop();
  else if (!timer_.isActive())
    timer_.start();
}

void DragAutoScroll::stop() { timer_.stop(); }

// In viewport points: the horizontal area shows the grid sideways, the
// vertical one up and down.
QPointF DragAutoScroll::overshoot() const {
  const QPointF across = horizontal_.viewport()->mapFromGlobal(global_);
  const QPointF down = vertical_.viewport()->mapFromGlobal(global_);
  return {beyond(across.x(), 0, horizontal_.viewport()->width()), beyond(down.y(), 0, vertical_.viewport()->height())};
}

void DragAutoScroll::step() {
  const QPointF by = overshoot();
  if (by.isNull()) return timer_.stop();
  // Whether the bar moved: at the end of the roll there is nothing to do
  // until the pointer moves again.
  const auto scroll = [](QScrollBar& bar, double distance) {
    const double clamped = std::clamp(distance, -fastest, fastest);
    const int was = bar.value();
    bar.setValue(was + static_cast<int>(clamped < 0 ? std::floor(clamped) : std::ceil(clamped)));
    return bar.value() != was;
  };
  const bool across = scroll(*horizontal_.horizontalScrollBar(), by.x());
  const bool down = scroll(*vertical_.verticalScrollBar(), by.y());
  if (!across && !down) return timer_.stop();
  canvas_.dragTo(canvas_.mapFromGlobal(global_));
}

}  // namespace varkoon
