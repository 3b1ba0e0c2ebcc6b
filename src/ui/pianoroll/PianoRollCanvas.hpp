#pragma once
// The grid canvas: paints the selected channel's grid, notes, ghosts, bar
// numbers, playhead and rubber band, and turns mouse input into the editing
// gestures. It follows the pointer, so a paste can land under it.
// Its size is set by the owner; the geometry comes from the owner at every
// paint and every event, so it always matches the current song and layout.
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>

#include "model/GridDivision.hpp"
#include "ui/pianoroll/PianoRollGeometry.hpp"
#include "ui/pianoroll/PianoRollGestures.hpp"
#include "ui/pianoroll/SoundingIndex.hpp"
#include "model/Uuid.hpp"

namespace varkoon {

class ProjectViewModel;

class PianoRollCanvas : public QWidget {
 public:
  PianoRollCanvas(ProjectViewModel& vm, std::function<PianoRollGeometry()> geometry, QWidget* parent = nullptr);

  PianoRollGeometry layout() const { return geometry_(); }
  const PianoRollGestures& gestures() const { return gestures_; }
  // The tick of the column under the pointer while it is over the grid.
  std::optional<int64_t> pointerTick() const;
  // Carries a held drag on to `point` without a pointer move (the roll
  // scrolled under the pointer).
  void dragTo(QPointF point);
  // Called with the global pointer position at every move while the left
  // button is held, and with none at the release.
  void onHeldMove(std::function<void(std::optional<QPointF>)> callback) { heldMove_ = std::move(callback); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  // What of the song the canvas draws besides the notes.
  struct Frame {
    int64_t bars;
    GridDivision grid;
    friend bool operator==(const Frame&, const Frame&) = default;
  };

  void songChanged();
  void notesChanged();
  void selectionChanged();
  void playheadMoved();
  QRect playheadStrip(int64_t playhead) const;
  void bandMoved();

  ProjectViewModel& vm_;
  std::function<PianoRollGeometry()> geometry_;
  PianoRollGestures gestures_;
  Frame frame_;
  SoundingIndex sounding_;  // of the notes as last painted or changed
  int64_t paintedPlayhead_ = -1;
  QRectF paintedBand_;
  std::set<Uuid> paintedSelection_;  // whose rings the canvas shows
  bool slidePainted_ = false;
  std::optional<QPointF> pointer_;
  std::function<void(std::optional<QPointF>)> heldMove_;
};

}  // namespace varkoon
