#pragma once
// A stepped level control: exactly 10 points high, the full width offered,
// `steps` cells 1 point apart, the first `value` cells lit in the accent.
// A left press and every move while held report the level under the pointer
// (also when unchanged); the release reports nothing. The bar never changes
// its own value: the owner calls setValue with the new level. With the
// keyboard focus (by Tab) the arrow keys report one level more or less.
//
//   auto* volume = new VolumeBar(channel.volume, Palette::accent(channel.kind),
//                                [&vm, index](int level) { vm.setVolume(level, index); }, 15, card);
//   volume->setValue(vm.project().channels[index].volume);   // from the owner's observer
#include <QColor>
#include <QWidget>
#include <functional>

namespace varkoon {

class VolumeBar : public QWidget {
 public:
  // A negative `steps` is treated as 0.
  VolumeBar(int value, QColor accent, std::function<void(int)> onChange, int steps, QWidget* parent = nullptr);

  int value() const { return value_; }
  void setValue(int value);
  QColor accent() const { return accent_; }
  void setAccent(QColor accent);
  int steps() const { return steps_; }

  // The level at x on a bar `width` wide: ceiling(x / max(width / steps, 1)),
  // clamped to at most steps, then to at least 0.
  static int levelAt(qreal x, qreal width, int steps);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void report(qreal x) const;

  int value_;
  QColor accent_;
  std::function<void(int)> onChange_;
  int steps_;
  bool held_ = false;
};

}  // namespace varkoon
