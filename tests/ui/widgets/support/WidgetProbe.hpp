#pragma once
// Offscreen probes for widget tests: render a widget into an image at a
// device pixel ratio, read colours at points, and deliver synthetic pointer
// events with fractional positions (QTest's take whole pixels only).
//
//   const QImage image = renderWidget(button, 2);
//   EXPECT_EQ(colorAt(image, {0.5, 0.5}), Palette::line);
//   click(bar, {10.7, 5});
#include <QColor>
#include <QEvent>
#include <QImage>
#include <QPointF>

class QWidget;

namespace varkoon::testkit {

// Shows the widget (offscreen) so its layout and children are in place, then
// renders it over a transparent background (no window background).
QImage renderWidget(QWidget& widget, qreal devicePixelRatio = 1);

// The colour of the device pixel under `point` (in points).
QColor colorAt(const QImage& image, QPointF point);

// True when every device pixel of `area` (in points) has `color`.
bool allPixels(const QImage& image, const QRectF& area, const QColor& color);

// `buttons` are those held after the event.
void sendMouse(QWidget& widget, QEvent::Type type, QPointF position, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void press(QWidget& widget, QPointF position, Qt::MouseButton button = Qt::LeftButton,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void moveHeld(QWidget& widget, QPointF position, Qt::MouseButton held = Qt::LeftButton,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void release(QWidget& widget, QPointF position, Qt::MouseButton button = Qt::LeftButton,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void click(QWidget& widget, QPointF position, Qt::MouseButton button = Qt::LeftButton,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void hover(QWidget& widget);
void unhover(QWidget& widget);

}  // namespace varkoon::testkit
