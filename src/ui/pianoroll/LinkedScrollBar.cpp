#include "ui/pianoroll/LinkedScrollBar.hpp"

#include <QAbstractScrollArea>
#include <QPointer>
#include <functional>
#include <utility>

namespace varkoon {
namespace {

// The area's own bar. QScrollBar signals range changes but not page-step
// changes, and QScrollArea sets the page step after the range, so a mirror
// that follows the range signal alone keeps the previous page step.
class ReportingScrollBar : public QScrollBar {
 public:
  ReportingScrollBar(Qt::Orientation orientation, std::function<void()> onChange)
      : QScrollBar(orientation), onChange_(std::move(onChange)) {}

 protected:
  void sliderChange(SliderChange change) override {
    QScrollBar::sliderChange(change);
    if (change == SliderRangeChange || change == SliderStepsChange) onChange_();
  }

 private:
  std::function<void()> onChange_;
};

}  // namespace

LinkedScrollBar::LinkedScrollBar(QAbstractScrollArea& area, Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {
  // The area may outlive this bar.
  auto* const source = new ReportingScrollBar(orientation, [mirror = QPointer(this)] {
    if (mirror) mirror->follow();
  });
  source_ = source;  // installing it reports its first range
  if (orientation == Qt::Vertical) {
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.setVerticalScrollBar(source);
  } else {
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.setHorizontalScrollBar(source);
  }
  connect(source_, &QScrollBar::valueChanged, this, &QScrollBar::setValue);
  connect(this, &QScrollBar::valueChanged, source_, &QScrollBar::setValue);
  follow();
}

int LinkedScrollBar::extent() const {
  const QSize hint = sizeHint();
  return orientation() == Qt::Vertical ? hint.width() : hint.height();
}

void LinkedScrollBar::follow() {
  setRange(source_->minimum(), source_->maximum());
  setPageStep(source_->pageStep());
  setSingleStep(source_->singleStep());
  setValue(source_->value());
}

}  // namespace varkoon
