#pragma once
// Internal to the kit: recognises a completed left click (press, then
// release over the widget) for the kit's clickable widgets.
#include <QMouseEvent>
#include <QRectF>

namespace varkoon {

class ClickTracker {
 public:
  // Accepts a left press; anything else is ignored, so it reaches the parent.
  void press(QMouseEvent& event) {
    pressed_ = event.button() == Qt::LeftButton;
    event.setAccepted(pressed_);
  }

  // True when this release completes a click inside `area`.
  bool release(QMouseEvent& event, const QRectF& area) {
    if (event.button() != Qt::LeftButton || !pressed_) {
      event.ignore();
      return false;
    }
    pressed_ = false;
    return area.contains(event.position());
  }

 private:
  bool pressed_ = false;
};

}  // namespace varkoon
