/*
 * Filters the target's mouse events and swallows the ones that belong to a claimed press.
 * claimPress records the button in claimed_ and calls the callback; claimRelease and claimMove
 * consult that set. A Ctrl + left gesture therefore stays claimed even if Ctrl is let go before
 * the button.
 */
#include "ui/widgets/RightClickCatcher.hpp"

#include <QMouseEvent>
#include <QWidget>
#include <utility>

namespace varkoon {

RightClickCatcher::RightClickCatcher(QWidget& target, std::function<void(QPointF)> onClick)
    : QObject(&target), onClick_(std::move(onClick)) {
  target.installEventFilter(this);
}

void RightClickCatcher::setOnClick(std::function<void(QPointF)> onClick) { onClick_ = std::move(onClick); }

bool RightClickCatcher::eventFilter(QObject* watched, QEvent* event) {
  if (watched != parent()) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: return claimPress(static_cast<const QMouseEvent&>(*event));
    case QEvent::MouseButtonRelease: return claimRelease(static_cast<const QMouseEvent&>(*event));
    case QEvent::MouseMove: return claimMove(static_cast<const QMouseEvent&>(*event));
    default: return false;
  }
}

bool RightClickCatcher::claimPress(const QMouseEvent& event) {
  // Forget buttons whose release went elsewhere.
  claimed_ &= event.buttons();
  // Ctrl+Shift+left is the canvas's own (a band that adds to the selection).
  const Qt::KeyboardModifiers held = event.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
  // Alt and Meta were masked out of held, so Ctrl+Alt+left is claimed as well.
  const bool claims =
      event.button() == Qt::RightButton || (event.button() == Qt::LeftButton && held == Qt::ControlModifier);
  if (!claims) return false;
  claimed_ |= event.button();
  // Calling a copy lets the callback use setOnClick without destroying the function that is
  // running.
  if (const auto onClick = onClick_) onClick(event.position());
  return true;
}

bool RightClickCatcher::claimRelease(const QMouseEvent& event) {
  // Read before the bit is cleared below. A right release is swallowed even when no press was
  // recorded.
  const bool claims = event.button() == Qt::RightButton || claimed_.testFlag(event.button());
  claimed_ &= ~Qt::MouseButtons(event.button());
  return claims;
}

bool RightClickCatcher::claimMove(const QMouseEvent& event) const {
  const Qt::MouseButtons held = event.buttons();
  // With right claimed and an unclaimed left also down, the left bit remains and the widget gets
  // the move. Hover moves, with no button down, pass too.
  return held != Qt::NoButton && (held & ~claimed_) == Qt::NoButton;
}

RightClickCatcher& catchRightClicks(QWidget& target, std::function<void(QPointF)> onClick) {
  return *new RightClickCatcher(target, std::move(onClick));  // owned by target
}

}  // namespace varkoon
