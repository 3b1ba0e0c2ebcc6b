/*
 * Keeps the slot that matters in view inside a horizontal scroll area, with the channel names
 * painted in a fixed margin to its left. A new selection, a new zoom and a playhead step all end
 * in bringIntoSight(), which takes the slot's column from the canvas's geometry. The names belong
 * to this widget rather than to the canvas, so they stay put while the cells scroll.
 */
#include "ui/song/SequencerStrip.hpp"

#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

#include "ui/song/StripCanvas.hpp"
#include "ui/widgets/Observe.hpp"
#include "ui/widgets/Palette.hpp"
#include "ui/widgets/PixelFont.hpp"
#include "viewmodel/ProjectViewModel.hpp"

namespace varkoon {

SequencerStrip::SequencerStrip(ProjectViewModel& vm, double zoom, QWidget* parent)
    : QWidget(parent), vm_(vm) {
  canvas_ = new StripCanvas(vm, zoom);
  scroll_ = new QScrollArea;
  scroll_->setFocusPolicy(Qt::NoFocus);  // Tab goes from control to control, not into the strip
  scroll_->setWidget(canvas_);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroll_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(labelWidth, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(scroll_);
  // Room for the scroll bar is reserved even while it is hidden, so its appearance at a wider zoom
  // does not cover the bottom row.
  setFixedHeight(canvas_->height() + scroll_->horizontalScrollBar()->sizeHint().height());

  auto& s = vm.changed();
  observe(*this, {&vm.songEditor().changed().selectedSlot}, [this] { bringIntoSight(vm_.songEditor().slot()); });
  observe(*this, {&s.playhead}, [this] { followPlayhead(); });
}

void SequencerStrip::setZoom(double zoom) {
  canvas_->setZoom(zoom);
  // Comes after the canvas has its new zoom, because the column's position is computed from it.
  bringIntoSight(vm_.songEditor().slot());
}

void SequencerStrip::bringIntoSight(size_t slot) {
  const QRectF column = canvas_->geometry().columnRect(slot);
  // The margin is half the column plus one, so the whole slot shows: slot 2 at width 88 has its
  // centre at 220 and margin 45, which covers 175 to 265.
  scroll_->ensureVisible(static_cast<int>(column.center().x()), 0, static_cast<int>(column.width() / 2) + 1, 0);
}

void SequencerStrip::followPlayhead() {
  const int64_t tick = vm_.playhead();
  if (tick < 0 || !vm_.followPlayhead()) return;
  // Whole division gives the slot: with 384 ticks to a slot, tick 800 lies in slot 2.
  bringIntoSight(static_cast<size_t>(tick / std::max<int64_t>(vm_.project().totalTicks(), 1)));
}

// The channels' names, in their accent colours, level with their rows.
void SequencerStrip::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), Palette::background);
  const StripGeometry g = canvas_->geometry();
  const auto& channels = vm_.project().channels;
  for (size_t c = 0; c < std::min(channels.size(), StripGeometry::channelCount); ++c) {
    const QRectF row = g.rowRect(c);
    const std::string_view label = channel_kind::label(channels[c].kind);
    drawPixelLabel(painter, QRectF(6, row.top(), labelWidth - 10, row.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size())), 8,
                   Palette::accent(channels[c].kind));
  }
}

}  // namespace varkoon
