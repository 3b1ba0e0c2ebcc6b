#pragma once
// A bitmap icon: exactly pixel × columns wide and pixel × rows high, on a
// transparent background, mouse-transparent (the control around it handles
// clicks and supplies the tooltip). Layouts centre it in the space offered.
//
//   auto* icon = new PixelIcon(PixelGlyph::speaker, 2, Palette::textDim, parent);
//   icon->setGlyph(PixelGlyph::mute);
//   icon->setColor(Palette::accent(ChannelKind::noise));
#include <QColor>
#include <QWidget>
#include <string>
#include <vector>

#include "ui/widgets/PixelGlyph.hpp"

namespace varkoon {

class PixelIcon : public QWidget {
 public:
  PixelIcon(Glyph glyph, qreal pixel, QColor color, QWidget* parent = nullptr);

  void setGlyph(Glyph glyph);
  QColor color() const { return color_; }
  void setColor(QColor color);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int columns() const;

  std::vector<std::string> rows_;
  qreal pixel_;
  QColor color_;
};

}  // namespace varkoon
