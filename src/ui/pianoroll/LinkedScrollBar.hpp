#pragma once
// A scroll bar for a scroll area that its owner places anywhere, such as
// along the edge of an outer pane instead of inside the area itself. The
// area keeps a hidden bar of its own of that orientation, which this one
// mirrors in range, steps and position, both ways, so wheel scrolling and
// scroll positions still go through the area.
//
//   auto* bar = new LinkedScrollBar(*scrollArea, Qt::Horizontal, pane);
//   bar->setGeometry(...);   // placed, shown and hidden by the pane
#include <QScrollBar>

class QAbstractScrollArea;

namespace varkoon {

class LinkedScrollBar : public QScrollBar {
 public:
  LinkedScrollBar(QAbstractScrollArea& area, Qt::Orientation orientation, QWidget* parent);

  // The thickness the bar takes from the pane.
  int extent() const;

 private:
  void follow();

  QScrollBar* source_ = nullptr;  // owned by the area
};

}  // namespace varkoon
