/*
 * Renders widgets into images and sends them synthetic pointer events on behalf of the widget
 * tests. Positions are given in points, and the image's device pixel ratio converts them to device
 * pixels when colours are read. Press, move, release and click build on sendMouse, which delivers
 * straight to the given widget without a search for the child under the point.
 */
#include "ui/widgets/support/WidgetProbe.hpp"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QWidget>
#include <cmath>

namespace varkoon::testkit {

QImage renderWidget(QWidget& widget, qreal devicePixelRatio) {
  // Showing runs the layout and may change the size, so it comes before the size is read for the
  // image.
  if (!widget.isVisible()) widget.show();
  QImage image(widget.size() * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(devicePixelRatio);
  image.fill(Qt::transparent);
  // Children only: a top-level widget would otherwise get the style's window background.
  widget.render(&image, {}, {}, QWidget::DrawChildren);
  return image;
}

QColor colorAt(const QImage& image, QPointF point) {
  const qreal ratio = image.devicePixelRatio();
  // Flooring picks the pixel that contains the point: 0.5 is pixel 0 at ratio 1 and pixel 1 at
  // ratio 2.
  return image.pixelColor(static_cast<int>(std::floor(point.x() * ratio)),
                          static_cast<int>(std::floor(point.y() * ratio)));
}

bool allPixels(const QImage& image, const QRectF& area, const QColor& color) {
  const qreal ratio = image.devicePixelRatio();
  // The far edges are exclusive, hence the - 1: an area from 0 to 24 at ratio 2 covers device
  // pixels 0 to 47. An area that rounds to nothing gives empty loops and the result true.
  const QRect device(QPoint(qRound(area.left() * ratio), qRound(area.top() * ratio)),
                     QPoint(qRound(area.right() * ratio) - 1, qRound(area.bottom() * ratio) - 1));
  for (int y = device.top(); y <= device.bottom(); ++y)
    for (int x = device.left(); x <= device.right(); ++x)
      if (image.pixelColor(x, y) != color) return false;
  return true;
}

void sendMouse(QWidget& widget, QEvent::Type type, QPointF position, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  QMouseEvent event(type, position, widget.mapToGlobal(position), button, buttons, modifiers);
  // sendEvent delivers at once, so the effects of the handlers can be checked on return; repaints
  // and layouts they post still wait for the event loop.
  QApplication::sendEvent(&widget, &event);
}

void press(QWidget& widget, QPointF position, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
  // The pressed button is passed twice, as the cause of the event and as a button now held.
  sendMouse(widget, QEvent::MouseButtonPress, position, button, button, modifiers);
}

void moveHeld(QWidget& widget, QPointF position, Qt::MouseButton held, Qt::KeyboardModifiers modifiers) {
  // A move is caused by no button; the held one appears in the button state alone.
  sendMouse(widget, QEvent::MouseMove, position, Qt::NoButton, held, modifiers);
}

void release(QWidget& widget, QPointF position, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
  // After the release no button counts as held. A release while another button stays down needs
  // sendMouse.
  sendMouse(widget, QEvent::MouseButtonRelease, position, button, Qt::NoButton, modifiers);
}

void click(QWidget& widget, QPointF position, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
  press(widget, position, button, modifiers);
  release(widget, position, button, modifiers);
}

void hover(QWidget& widget) {
  const QPointF centre = QRectF(widget.rect()).center();
  // The enter event reaches the widget without moving the real pointer, so the hover lasts until
  // unhover sends the matching leave event.
  QEnterEvent event(centre, centre, widget.mapToGlobal(centre));
  QApplication::sendEvent(&widget, &event);
}

void unhover(QWidget& widget) {
  QEvent event(QEvent::Leave);
  QApplication::sendEvent(&widget, &event);
}

}  // namespace varkoon::testkit
