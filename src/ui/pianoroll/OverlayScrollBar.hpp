#pragma once
// A scroll bar that floats over one edge of a scroll area instead of taking
// room from its viewport, shown only while there is something to scroll.
// The area's own bar of that orientation is switched off and kept in step,
// so wheel scrolling and scroll positions still go through it.
//
//   new OverlayScrollBar(*scrollArea, Qt::Vertical);   // owned by the area
#include <QScrollBar>

class QAbstractScrollArea;

namespace varkoon {

class OverlayScrollBar : public QScrollBar {
 public:
  OverlayScrollBar(QAbstractScrollArea& area, Qt::Orientation orientation);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void follow(int minimum, int maximum);
  void place();

  QAbstractScrollArea& area_;
  QScrollBar& source_;
};

}  // namespace varkoon
