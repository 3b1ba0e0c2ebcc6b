/*
 * Paints a flat fill and, while an action is set, handles clicks through click_. The border is a
 * separate child overlay, made at the first setBorder() and then reused.
 */
#include "ui/widgets/PixelFrame.hpp"

#include <QPainter>
#include <QPaintEvent>
#include <utility>

#include "ui/widgets/Palette.hpp"
#include "ui/widgets/PixelBorder.hpp"

namespace varkoon {

PixelFrame::PixelFrame(QColor fill, QWidget* parent) : QWidget(parent), fill_(fill) {}

void PixelFrame::setFill(QColor fill) {
  if (fill == fill_) return;
  fill_ = fill;
  update();
}

void PixelFrame::setBorder(QColor color, qreal width) {
  // After creation the two setters below find equal values and return at once; later calls change
  // the same overlay.
  if (border_ == nullptr) border_ = &pixelBorder(*this, color, width);
  border_->setColor(color);
  border_->setLineWidth(width);
}

void PixelFrame::setAction(std::function<void()> action) { action_ = std::move(action); }

void PixelFrame::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), fill_);
}

void PixelFrame::mousePressEvent(QMouseEvent* event) {
  // Ignoring the event is what lets Qt offer it to the parent; a handler that just returned would
  // swallow it.
  if (!action_) return event->ignore();
  click_.press(*event);
}

void PixelFrame::mouseReleaseEvent(QMouseEvent* event) {
  if (!action_ || !click_.release(*event, rect())) return event->ignore();
  // Runs a copy, so the action may call setAction() on this frame.
  if (const auto action = action_) action();
}

PixelFrame* makeDivider(QSize size) {
  auto* const divider = new PixelFrame(Palette::line);
  if (size.width() > 0) {
    divider->setFixedSize(size);
  } else {
    divider->setFixedHeight(size.height());
  }
  return divider;
}

}  // namespace varkoon
