#pragma once
// A plain container with a flat fill (any opacity), an optional pixel border
// above its children and an optional click action, which makes it a
// borderless button (the mute toggle, the tempo readout, a channel card).
// Give it a layout like any QWidget. Without an action, presses pass to the
// parent; with one, a completed left click anywhere on it that no child took
// (PixelLabel and PixelIcon take none) runs the action once. The action must
// not delete the frame synchronously (see PixelButton).
//
//   auto* card = new PixelFrame(Palette::panel, parent);
//   card->setBorder(Palette::line, 1);
//   card->setAction([&vm, index] { vm.setSelectedChannelIndex(index); });
//   makeColumn(card, 7, {12, 9, 12, 9});
#include <QColor>
#include <QWidget>
#include <functional>

#include "ui/widgets/ClickTracker.hpp"

namespace varkoon {

class PixelBorderOverlay;

class PixelFrame : public QWidget {
 public:
  explicit PixelFrame(QColor fill, QWidget* parent = nullptr);

  QColor fill() const { return fill_; }
  void setFill(QColor fill);
  // A width of 0 removes the border.
  void setBorder(QColor color, qreal width);
  // An empty function makes the frame pass presses on again.
  void setAction(std::function<void()> action);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QColor fill_;
  PixelBorderOverlay* border_ = nullptr;
  std::function<void()> action_;
  ClickTracker click_;
};

// A divider line in Palette::line: exactly `size`, or, when its width is 0,
// size.height() high across the full width offered.
PixelFrame* makeDivider(QSize size);

}  // namespace varkoon
