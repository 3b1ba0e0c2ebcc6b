/*
 * Wraps a content widget in a fixed-size shell and turns a left press followed by a release inside
 * it into one action call, with pressed_ carrying the state between the two handlers.
 */
#include "ui/widgets/PlainButton.hpp"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <utility>

#include "ui/widgets/Layout.hpp"

namespace varkoon {

PlainButton::PlainButton(QWidget* content, std::function<void()> action, QWidget* parent)
    : QWidget(parent), content_(content), action_(std::move(action)) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setFocusPolicy(Qt::NoFocus);
  makeRow(this, 0)->addWidget(content_);
  // Presses anywhere on the content belong to the button.
  content_->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PlainButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return event->ignore();
  pressed_ = true;
}

void PlainButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressed_) return event->ignore();
  // Cleared before the position test, so a release outside also ends the press.
  pressed_ = false;
  if (!QRectF(rect()).contains(event->position())) return;
  // Calls a local copy, not the member itself; an empty action is skipped.
  if (const auto action = action_) action();
}

}  // namespace varkoon
