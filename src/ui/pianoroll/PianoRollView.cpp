#include "ui/pianoroll/PianoRollView.hpp"

#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "ui/panels/TransportView.hpp"
#include "ui/pianoroll/DragAutoScroll.hpp"
#include "ui/pianoroll/KeyColumn.hpp"
#include "ui/pianoroll/LinkedScrollBar.hpp"
#include "ui/pianoroll/PianoRollCanvas.hpp"
#include "ui/widgets/Layout.hpp"
#include "ui/widgets/Observe.hpp"
#include "ui/widgets/Palette.hpp"
#include "viewmodel/ProjectViewModel.hpp"

namespace varkoon {
namespace {


// Room kept beside what step entry brings into view, in points.
constexpr int stepMargin = 24;

// Sizes in points may be fractional; a widget covers them whole.
int cover(double length) { return static_cast<int>(std::ceil(length - 1e-9)); }

QScrollArea* makeScrollArea(QWidget* parent) {
  auto* area = new QScrollArea(parent);
  area->setFocusPolicy(Qt::NoFocus);  // Tab goes from control to control, not into the roll
  area->setFrameShape(QFrame::NoFrame);
  area->setAutoFillBackground(false);
  area->viewport()->setAutoFillBackground(false);
  return area;
}

}  // namespace

PianoRollView::PianoRollView(ProjectViewModel& vm, double zoom, QWidget* parent)
    : QWidget(parent), vm_(vm), zoom_(zoom) {
  buildScrollAreas();
  // Notes change nothing here: the canvas repaints them itself. The keys
  // show only the channel's layout (a new row height resizes them anyway).
  observe(*this, {&vm.changed().project}, [this] { relayout(); });
  observe(*this, {&vm.changed().selectedChannelIndex}, [this] { switchChannel(); });
  shownChannel_ = vm.selectedChannelIndex();
  observe(*this, {&vm.changed().playhead}, [this] { followPlayhead(); });
  observe(*this, {&vm.liveInput().steps().changed().cursor}, [this] { followStepCursor(); });
  observe(*this, {&vm.changed().notes}, [this] { showPlacedNotes(); });
  // The user's scroll or zoom decides afresh whether the playhead is in sight.
  QScrollBar& bar = *horizontal_->horizontalScrollBar();
  const auto reconsider = [this] { playheadShown_ = lastPlayhead_ >= 0 && showsTick(lastPlayhead_); };
  connect(&bar, &QScrollBar::valueChanged, this, reconsider);
  connect(&bar, &QScrollBar::rangeChanged, this, reconsider);
  relayout();
}

void PianoRollView::buildScrollAreas() {
  vertical_ = makeScrollArea(this);
  vertical_->setWidgetResizable(true);
  vertical_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  verticalBar_ = new LinkedScrollBar(*vertical_, Qt::Vertical, this);

  content_ = new QWidget;
  const auto geometry = [this] { return layout(); };
  keys_ = new KeyColumn(vm_, geometry, content_);
  horizontal_ = makeScrollArea(content_);
  horizontal_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  horizontalBar_ = new LinkedScrollBar(*horizontal_, Qt::Horizontal, this);
  canvas_ = new PianoRollCanvas(vm_, geometry);
  horizontal_->setWidget(canvas_);
  autoScroll_ = new DragAutoScroll(*canvas_, *horizontal_, *vertical_);
  canvas_->onHeldMove([this](std::optional<QPointF> global) {
    if (global)
      autoScroll_->pointerAt(*global);
    else
      autoScroll_->stop();
  });
  canvas_->installEventFilter(this);

  auto* row = makeRow(content_, 0);
  row->addWidget(keys_, 0, Qt::AlignTop);
  row->addWidget(horizontal_, 1, Qt::AlignTop);
  vertical_->setWidget(content_);
  // A scroll area fills its content with the window colour; beside a narrow
  // grid the pane's well must show instead.
  content_->setAutoFillBackground(false);
  canvas_->setAutoFillBackground(false);
}

void PianoRollView::setZoom(double zoom) {
  if (zoom == zoom_) return;
  zoom_ = zoom;
  relayout();
  canvas_->update();
  if (!zoomAnchor_) return;
  const auto [ticks, fromLeft] = *zoomAnchor_;
  QScrollBar& bar = *horizontal_->horizontalScrollBar();
  const int scrollable = std::max(0, canvas_->width() - horizontal_->viewport()->width());
  bar.setRange(0, scrollable);  // the area may not have measured the new width yet
  bar.setValue(std::clamp(static_cast<int>(std::lround(ticks * layout().cellWidth - fromLeft)), 0,
                          scrollable));
}

bool PianoRollView::eventFilter(QObject* watched, QEvent* event) {
  if (watched != canvas_ || event->type() != QEvent::Wheel) return false;
  const auto* wheel = static_cast<QWheelEvent*>(event);
  if (!wheel->modifiers().testFlag(Qt::ControlModifier) || wheel->angleDelta().y() == 0) return false;
  // The transport's zoom buttons' steps and limits.
  const double step = wheel->angleDelta().y() > 0 ? TransportView::zoomStep : -TransportView::zoomStep;
  zoomAbout(std::clamp(zoom_ + step, TransportView::minZoom, TransportView::maxZoom), wheel->position());
  return true;
}

// The tick under the pointer stays under it.
void PianoRollView::zoomAbout(double zoom, QPointF canvasPoint) {
  if (zoom == zoom_) return;
  const double fromLeft = canvasPoint.x() - horizontal_->horizontalScrollBar()->value();
  zoomAnchor_ = {canvasPoint.x() / layout().cellWidth, fromLeft};
  if (zoomWanted_)
    zoomWanted_(zoom);
  else
    setZoom(zoom);
  zoomAnchor_.reset();
}

QPoint PianoRollView::scrollPosition() const {
  return {horizontal_->horizontalScrollBar()->value(), vertical_->verticalScrollBar()->value()};
}

void PianoRollView::scrollTo(QPoint position) {
  QScrollBar& across = *horizontal_->horizontalScrollBar();
  QScrollBar& down = *vertical_->verticalScrollBar();
  // The areas may not have measured their new content yet.
  across.setRange(0, std::max(0, canvas_->width() - horizontal_->viewport()->width()));
  down.setRange(0, std::max(0, content_->height() - vertical_->viewport()->height()));
  across.setValue(position.x());
  down.setValue(position.y());
}

// The drum rows are few and fit the pane, so without this a visit to the
// noise channel would send the melodic view back to the top.
void PianoRollView::switchChannel() {
  channelScroll_[shownChannel_] = scrollPosition();
  shownChannel_ = vm_.selectedChannelIndex();
  relayout();
  keys_->update();
  if (const auto kept = channelScroll_.find(shownChannel_); kept != channelScroll_.end())
    scrollTo(kept->second);
  else if (shown_)
    centreOnNotes();
}

PianoRollGeometry PianoRollView::layout() const { return geometryFor({visibleWidth_, paneHeight_}); }

PianoRollGeometry PianoRollView::geometryFor(QSizeF visible) const {
  return PianoRollGeometry::make(vm_.project(), vm_.selectedChannelIndex(), visible, zoom_);
}

QSize PianoRollView::visibleSize(Bars bars) const {
  return {width() - (bars.vertical ? verticalBar_->extent() : 0),
          height() - (bars.horizontal ? horizontalBar_->extent() : 0)};
}

// Each bar takes room from the other's direction, so a second pass decides
// again with the bars the first one found; less room never makes a bar
// unneeded, so two passes settle it.
PianoRollView::Bars PianoRollView::barsNeeded() const {
  Bars bars;
  for (int pass = 0; pass < 2; ++pass) {
    const QSize visible = visibleSize(bars);
    const PianoRollGeometry g = geometryFor({static_cast<double>(visible.width()), shown_ ? visible.height() : 0.0});
    bars = {.vertical = cover(g.gridHeight()) > visible.height(),
            .horizontal = cover(g.gridWidth()) > visible.width() - static_cast<int>(PianoRollGeometry::keyWidth)};
  }
  return bars;
}

// The bars lie along the pane's right and bottom edges; the one at the
// bottom runs beneath the grid only, as the keys do not scroll sideways.
void PianoRollView::placeScrollAreas(Bars bars) {
  const QSize visible = visibleSize(bars);
  const int keys = static_cast<int>(PianoRollGeometry::keyWidth);
  vertical_->setGeometry(QRect(QPoint(), visible));
  verticalBar_->setGeometry(visible.width(), 0, verticalBar_->extent(), visible.height());
  horizontalBar_->setGeometry(keys, visible.height(), std::max(visible.width() - keys, 0), horizontalBar_->extent());
  verticalBar_->setVisible(bars.vertical);
  horizontalBar_->setVisible(bars.horizontal);
  visibleWidth_ = visible.width();
  if (shown_) paneHeight_ = visible.height();
}

void PianoRollView::relayout() {
  placeScrollAreas(barsNeeded());
  const PianoRollGeometry g = layout();
  const int height = cover(g.gridHeight());
  keys_->setFixedSize(static_cast<int>(PianoRollGeometry::keyWidth), height);
  canvas_->setFixedSize(cover(g.gridWidth()), height);
  horizontal_->setFixedHeight(height);
  content_->setFixedHeight(height);
}

void PianoRollView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), Palette::well);
}

void PianoRollView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  relayout();
}

void PianoRollView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shown_) return;
  shown_ = true;
  relayout();
  centreOnNotes();
}

// Pages only when the playhead goes out of sight, not while it is out of
// sight: a view the user moved elsewhere stays until the playhead has come
// through it (or the loop brings it round).
void PianoRollView::followPlayhead() {
  const int64_t playhead = vm_.slotPlayhead();
  const bool appeared = lastPlayhead_ < 0;
  lastPlayhead_ = playhead;
  if (playhead < 0) return;
  if (vm_.followPlayhead() && !showsTick(playhead) && (playheadShown_ || appeared)) {
    QScrollBar& bar = *horizontal_->horizontalScrollBar();
    const double x = layout().x(playhead) - followLeadIn;
    bar.setValue(std::clamp(static_cast<int>(std::lround(x)), 0, bar.maximum()));
  }
  playheadShown_ = showsTick(playhead);
}

void PianoRollView::followStepCursor() {
  if (!vm_.liveInput().stepEntry()) return;
  const int64_t cursor = vm_.liveInput().stepCursor();
  showTicks(cursor, cursor + vm_.liveInput().stepLength());
}

// A note placed in step entry may lie above or below the visible rows; an
// edit of the mouse's is in view already, so this moves nothing then.
void PianoRollView::showPlacedNotes() {
  const NoteChange& change = vm_.noteChange();
  if (!vm_.liveInput().stepEntry() || change.everything || change.isEmpty() || change.channel != vm_.selectedChannelIndex())
    return;
  const QRectF area = layout().noteArea(change.firstTick, change.endTick, change.lowestPitch, change.highestPitch);
  vertical_->ensureVisible(0, static_cast<int>(area.center().y()), 0,
                           static_cast<int>(area.height() / 2) + stepMargin);
  showTicks(change.firstTick, change.endTick);
}

void PianoRollView::showTicks(int64_t firstTick, int64_t endTick) {
  const PianoRollGeometry g = layout();
  const double middle = (g.x(firstTick) + g.x(endTick)) / 2;
  const int margin = static_cast<int>((g.x(endTick) - g.x(firstTick)) / 2) + stepMargin;
  horizontal_->ensureVisible(static_cast<int>(middle), 0, margin, 0);
}

bool PianoRollView::showsTick(int64_t tick) const {
  const double left = horizontal_->horizontalScrollBar()->value();
  const double x = layout().x(tick);
  return x >= left && x + 2 <= left + horizontal_->viewport()->width();
}

// A channel's first opening shows where its notes are, not a fixed octave.
void PianoRollView::centreOnNotes() {
  const int64_t pitch = PianoRollGeometry::openingPitch(vm_.selectedChannel().kind, vm_.editedNotes());
  const double offset = layout().centredOffset(pitch, vertical_->viewport()->height());
  scrollTo({horizontal_->horizontalScrollBar()->value(), static_cast<int>(std::lround(offset))});
}

}  // namespace varkoon
