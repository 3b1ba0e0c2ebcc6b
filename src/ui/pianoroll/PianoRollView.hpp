#pragma once
// The piano roll pane: the selected channel as a grid of rows (61 pitches,
// or 4 drums) against ticks. A vertical scroll area holds the key column and
// a horizontal scroll area with the grid canvas, so the keys scroll up and
// down with the grid and stay put when it scrolls sideways. Both scroll bars
// lie along the pane's own edges, beside the grid rather than over it, and
// the grid is measured on the space they leave. While the song plays and the
// view model's followPlayhead is on, the grid pages sideways whenever the
// playhead leaves the visible part (and when playback starts out of sight),
// bringing it near the left edge; a scroll or zoom of the user's stands
// until then. In step entry the roll keeps the cursor and the note just
// placed in view. Each channel opens centred on its notes (or on its usual
// octave when it has none) and then keeps its own scroll position; a drag past the
// visible part scrolls the roll; Ctrl+wheel zooms about the pointer.
//
//   auto* roll = new PianoRollView(vm, zoom, parent);
//   roll->onZoomWanted([&](double z) { owner.setZoom(z); });  // Ctrl+wheel asks the owner
//   roll->setZoom(1.2);   // the owner keeps the zoom and passes every change
#include <QPoint>
#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>

#include "ui/pianoroll/PianoRollGeometry.hpp"

class QScrollArea;

namespace varkoon {

class DragAutoScroll;
class KeyColumn;
class LinkedScrollBar;
class PianoRollCanvas;
class ProjectViewModel;

class PianoRollView : public QWidget {
 public:
  // Room left of the playhead after a page.
  static constexpr double followLeadIn = 24;

  PianoRollView(ProjectViewModel& vm, double zoom, QWidget* parent = nullptr);

  double zoom() const { return zoom_; }
  void setZoom(double zoom);
  // Without a callback a Ctrl+wheel zooms the pane alone.
  void onZoomWanted(std::function<void(double)> callback) { zoomWanted_ = std::move(callback); }
  const DragAutoScroll& autoScroll() const { return *autoScroll_; }

  bool isNoise() const { return layout().isNoise; }
  // The grid as it is laid out now: the width and the stored height that the
  // scroll bars leave, and the zoom.
  PianoRollGeometry layout() const;
  // The height above the horizontal scroll bar when last measured, 0 until shown.
  double paneHeight() const { return paneHeight_; }

  KeyColumn* keyColumn() const { return keys_; }
  PianoRollCanvas* canvas() const { return canvas_; }
  QScrollArea* verticalScrollArea() const { return vertical_; }
  QScrollArea* horizontalScrollArea() const { return horizontal_; }
  LinkedScrollBar* verticalBar() const { return verticalBar_; }
  LinkedScrollBar* horizontalBar() const { return horizontalBar_; }

  QSize sizeHint() const override { return {900, 400}; }
  QSize minimumSizeHint() const override { return {0, 0}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Bars {
    bool vertical = false;
    bool horizontal = false;
  };

  void buildScrollAreas();
  PianoRollGeometry geometryFor(QSizeF visible) const;
  QSize visibleSize(Bars bars) const;
  Bars barsNeeded() const;
  void placeScrollAreas(Bars bars);
  void relayout();
  void centreOnNotes();
  void followPlayhead();
  void followStepCursor();
  void showPlacedNotes();
  void showTicks(int64_t firstTick, int64_t endTick);
  bool showsTick(int64_t tick) const;
  void switchChannel();
  QPoint scrollPosition() const;
  void scrollTo(QPoint position);
  void zoomAbout(double zoom, QPointF canvasPoint);

  ProjectViewModel& vm_;
  double zoom_;
  bool shown_ = false;
  double paneHeight_ = 0;
  double visibleWidth_ = 0;
  int64_t lastPlayhead_ = -1;
  bool playheadShown_ = false;  // at its last move
  QScrollArea* vertical_ = nullptr;
  QScrollArea* horizontal_ = nullptr;
  LinkedScrollBar* verticalBar_ = nullptr;
  LinkedScrollBar* horizontalBar_ = nullptr;
  QWidget* content_ = nullptr;
  KeyColumn* keys_ = nullptr;
  PianoRollCanvas* canvas_ = nullptr;
  DragAutoScroll* autoScroll_ = nullptr;
  std::function<void(double)> zoomWanted_;
  size_t shownChannel_ = 0;
  std::map<size_t, QPoint> channelScroll_;  // where each channel left the view
  // While a Ctrl+wheel zoom is passed through the owner: the canvas point
  // that stays under the pointer, and its distance from the viewport's left.
  std::optional<std::pair<double, double>> zoomAnchor_;
};

}  // namespace varkoon
