#pragma once
// Scrolls the roll while a drag holds the pointer past the visible part of
// the grid, as far past as it is (up to a limit) every frame, and hands the
// drag the point now under the pointer so the dragged note follows.
//
//   DragAutoScroll scroll(canvas, horizontalArea, verticalArea);
//   scroll.pointerAt(globalPoint);   // every held move; stop() at the release
#include <QObject>
#include <QPointF>
#include <QTimer>

class QScrollArea;

namespace varkoon {

class PianoRollCanvas;

class DragAutoScroll : public QObject {
 public:
  static constexpr int interval = 16;        // milliseconds
  static constexpr double fastest = 24;      // points a step

  DragAutoScroll(PianoRollCanvas& canvas, QScrollArea& horizontal, QScrollArea& vertical);

  void pointerAt(QPointF global);
  void stop();
  bool isScrolling() const { return timer_.isActive(); }

 private:
  QPointF overshoot() const;
  void step();

  PianoRollCanvas& canvas_;
  QScrollArea& horizontal_;
  QScrollArea& vertical_;
  QTimer timer_;
  QPointF global_;
};

}  // namespace varkoon
