#pragma once
// A rectangular border drawn inside a widget's edges, square corners, above
// its content, with no effect on layout. A width of 1 paints exactly the
// outermost one-point ring.
//
// Inside your own paintEvent, as its last step:
//   paintPixelBorder(painter, rect(), Palette::line, 1);
// Over a widget whose children reach its edges (for example a QLineEdit):
//   auto& border = pixelBorder(*field, Palette::accent(ChannelKind::pulse1), 1);
//   border.setColor(Palette::line);   // later, when the owner's state changes
#include <QColor>
#include <QRectF>
#include <QWidget>

class QPainter;

namespace varkoon {

void paintPixelBorder(QPainter& painter, const QRectF& rect, const QColor& color, qreal width);

// A child of the target that covers it exactly, stays above the target's
// other children and lets every mouse event through. Owned by the target.
class PixelBorderOverlay : public QWidget {
 public:
  PixelBorderOverlay(QWidget& target, QColor color, qreal width);

  QColor color() const { return color_; }
  void setColor(QColor color);
  qreal lineWidth() const { return width_; }
  void setLineWidth(qreal width);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor color_;
  qreal width_;
};

// Decorates `target` with a border overlay and returns it.
PixelBorderOverlay& pixelBorder(QWidget& target, QColor color, qreal width);

}  // namespace varkoon
