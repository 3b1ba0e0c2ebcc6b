#pragma once
// The grid canvas: paints the selected channel's grid, notes, ghosts, bar
// numbers and playhead, and turns mouse input into the editing gestures.
// Its size is set by the owner; the geometry comes from the owner at every
// paint and every event, so it always matches the current song and layout.
#include <QWidget>
#include <cstdint>
#include <functional>

#include "ui/pianoroll/PianoRollGeometry.hpp"
#include "ui/pianoroll/PianoRollGestures.hpp"

namespace varkoon {

class ProjectViewModel;

class PianoRollCanvas : public QWidget {
 public:
  PianoRollCanvas(ProjectViewModel& vm, std::function<PianoRollGeometry()> geometry, QWidget* parent = nullptr);

  PianoRollGeometry layout() const { return geometry_(); }
  const PianoRollGestures& gestures() const { return gestures_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void playheadMoved();
  QRect playheadStrip(int64_t playhead) const;

  ProjectViewModel& vm_;
  std::function<PianoRollGeometry()> geometry_;
  PianoRollGestures gestures_;
  int64_t paintedPlayhead_ = -1;
};

}  // namespace varkoon
