#pragma once
// A flat bordered button whose label is any widget (an icon, a label, or a
// row of both). It pads the label by `padding` left and right and 5 above
// and below, and is at least 24 high. Fill: accent when active, line while
// hovered, else panel; 1-point border in accent when active, else line.
// A completed left click (press and release inside) runs the action once,
// and so do Space, Return and Enter while it has the keyboard focus (by Tab,
// with a ring; see KeyboardFocus).
// The label's colours are the owner's business: recolour the content when
// `active` changes.
//
//   auto* icon = new PixelIcon(PixelGlyph::play, 2, Palette::text);
//   auto* play = new PixelButton(false, Palette::accent(ChannelKind::pulse1), 10,
//                                [&vm] { vm.play(); }, icon, parent);
//   play->setToolTip("Play (Space)");
//   play->setActive(vm.isPlaying());        // from the owner's observer
//
// The action must not delete the button synchronously (it runs inside the
// button's mouse handler): update it in place or replace it with deleteLater().
#include <QColor>
#include <QWidget>
#include <functional>

#include "ui/widgets/ClickTracker.hpp"

namespace varkoon {

class PixelButton : public QWidget {
 public:
  // Takes ownership of `content`.
  PixelButton(bool active, QColor accent, int padding, std::function<void()> action, QWidget* content,
              QWidget* parent = nullptr);

  bool isActive() const { return active_; }
  void setActive(bool active);
  QColor accent() const { return accent_; }
  void setAccent(QColor accent);
  void setAction(std::function<void()> action);
  bool isHovering() const { return hovering_; }
  QWidget* content() const { return content_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QColor fillColor() const;
  void setHovering(bool hovering);
  void run();

  bool active_;
  QColor accent_;
  std::function<void()> action_;
  QWidget* content_;
  bool hovering_ = false;
  ClickTracker click_;
};

}  // namespace varkoon
