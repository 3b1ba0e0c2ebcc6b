#pragma once
// A button with no look of its own: its content is all there is to see. A
// completed left click (press and release inside) runs the action once; it
// never takes keyboard focus.
//
//   auto* number = new PlainButton(new PixelLabel("120", 13, Palette::text), [this] { startEditing(); });
//
// The action must not delete the button synchronously (it runs inside the
// button's mouse handler): update it in place or use deleteLater().
#include <QWidget>
#include <functional>

namespace varkoon {

class PlainButton : public QWidget {
 public:
  // Takes ownership of `content`.
  PlainButton(QWidget* content, std::function<void()> action, QWidget* parent = nullptr);

  QWidget* content() const { return content_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QWidget* content_;
  std::function<void()> action_;
  bool pressed_ = false;
};

}  // namespace varkoon
