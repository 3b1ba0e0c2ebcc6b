/*
 * Puts a content widget in a padded box and turns mouse and key input into one call of the stored
 * action. A click passes through click_, which is told of the press and decides at the release,
 * while a press key goes straight to run(). Active, accent and hover are plain state: their
 * setters store a changed value and ask for a repaint, and painting derives the colours from them.
 */
#include "ui/widgets/PixelButton.hpp"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <utility>

#include "ui/widgets/KeyboardFocus.hpp"
#include "ui/widgets/Palette.hpp"
#include "ui/widgets/PixelBorder.hpp"

namespace varkoon {
namespace {
constexpr int verticalPadding = 5;
constexpr int minimumButtonHeight = 24;
}  // namespace

PixelButton::PixelButton(bool active, QColor accent, int padding, std::function<void()> action,
                         QWidget* content, QWidget* parent)
    : QWidget(parent), active_(active), accent_(accent), action_(std::move(action)), content_(content) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  takeTabFocus(*this);
  auto* const layout = new QHBoxLayout(this);
  layout->setContentsMargins(padding, verticalPadding, padding, verticalPadding);
  layout->setSpacing(0);
  layout->addWidget(content_, 0, Qt::AlignCenter);
  // Presses anywhere on the label belong to the button.
  content_->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PixelButton::setActive(bool active) {
  if (active == active_) return;
  active_ = active;
  update();
}

void PixelButton::setAccent(QColor accent) {
  if (accent == accent_) return;
  accent_ = accent;
  update();
}

void PixelButton::setAction(std::function<void()> action) { action_ = std::move(action); }

// The layout's hint already holds the margins, so a label 10 high gives 10 + 5 + 5 = 20 and is
// raised to 24, while one 16 high gives 26 and stays. The 0 leaves the width alone.
QSize PixelButton::sizeHint() const {
  return layout()->sizeHint().expandedTo(QSize(0, minimumButtonHeight));
}

// Active wins over hover, so an active button looks the same under the pointer.
QColor PixelButton::fillColor() const {
  if (active_) return accent_;
  return hovering_ ? Palette::line : Palette::panel;
}

void PixelButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), fillColor());
  paintPixelBorder(painter, rect(), active_ ? accent_ : Palette::line, 1);
}

void PixelButton::setHovering(bool hovering) {
  if (hovering == hovering_) return;
  hovering_ = hovering;
  update();
}

void PixelButton::enterEvent(QEnterEvent*) { setHovering(true); }

void PixelButton::leaveEvent(QEvent*) { setHovering(false); }

void PixelButton::mousePressEvent(QMouseEvent* event) { click_.press(*event); }

void PixelButton::mouseReleaseEvent(QMouseEvent* event) {
  // Qt delivers the release to the widget that took the press even if the pointer has since left
  // it, so rect() goes along for the check.
  if (click_.release(*event, rect())) run();
}

bool PixelButton::event(QEvent* event) { return claimPressKeys(*event) || QWidget::event(event); }

void PixelButton::keyPressEvent(QKeyEvent* event) {
  // A held key runs the action once: its repeats, like other keys, go to QWidget, which ignores
  // them so that the parent can have them.
  if (isPressKey(*event) && !event->isAutoRepeat())
    run();
  else
    QWidget::keyPressEvent(event);
}

// A copy, so an action that replaces this button's action still completes.
void PixelButton::run() {
  // Calling an empty std::function would throw, so a button without an action does nothing.
  if (const auto action = action_) action();
}

}  // namespace varkoon
