#pragma once
// Claims right presses and Ctrl + left presses made on a widget, reports each
// press once with its position in the widget's coordinates (points, origin
// top-left), and lets every other event through to the widget itself, so its
// own click and drag handling keeps working. The moves and the release that
// belong to a claimed press are swallowed too, so the widget never sees half
// a gesture. A double press counts as a press.
//
// Install it on the widget that receives the presses (a leaf canvas; presses
// on the canvas's children are not seen). It is owned by that widget.
//
//   auto& catcher = catchRightClicks(*canvas, [this](QPointF p) { openMenuAt(p); });
//   catcher.setOnClick(...);   // replace the callback later
#include <QObject>
#include <QPointF>
#include <functional>

class QMouseEvent;
class QWidget;

namespace varkoon {

class RightClickCatcher : public QObject {
 public:
  RightClickCatcher(QWidget& target, std::function<void(QPointF)> onClick);

  void setOnClick(std::function<void(QPointF)> onClick);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool claimPress(const QMouseEvent& event);
  bool claimRelease(const QMouseEvent& event);
  bool claimMove(const QMouseEvent& event) const;

  std::function<void(QPointF)> onClick_;
  Qt::MouseButtons claimed_;
};

RightClickCatcher& catchRightClicks(QWidget& target, std::function<void(QPointF)> onClick);

}  // namespace varkoon
