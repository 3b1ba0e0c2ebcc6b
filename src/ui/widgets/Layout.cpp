#include "ui/widgets/Layout.hpp"

#include <QBoxLayout>
#include <QWidget>
#include <memory>

namespace varkoon {
namespace {

template <class Box>
Box* makeBox(QWidget* parent, int spacing, QMargins padding) {
  auto* const box = new Box(parent);  // owned by parent, or by the layout it is added to
  box->setSpacing(spacing);
  box->setContentsMargins(padding);
  return box;
}

}  // namespace

QHBoxLayout* makeRow(QWidget* parent, int spacing, QMargins padding) {
  return makeBox<QHBoxLayout>(parent, spacing, padding);
}

QVBoxLayout* makeColumn(QWidget* parent, int spacing, QMargins padding) {
  return makeBox<QVBoxLayout>(parent, spacing, padding);
}

void addFlexibleSpace(QBoxLayout& layout, int minimum) {
  // A widget rather than a spacer item, because Qt puts no spacing next to spacer items.
  auto* const space = new QWidget;  // owned by the layout's widget
  space->setAttribute(Qt::WA_TransparentForMouseEvents);
  const bool horizontal = layout.direction() == QBoxLayout::LeftToRight ||
                          layout.direction() == QBoxLayout::RightToLeft;
  if (horizontal) {
    space->setMinimumWidth(minimum);
    space->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
  } else {
    space->setMinimumHeight(minimum);
    space->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
  }
  layout.addWidget(space, 1);
}

void clearLayout(QLayout& layout) {
  while (const std::unique_ptr<QLayoutItem> item{layout.takeAt(0)}) {
    if (QWidget* const widget = item->widget()) {
      widget->hide();
      widget->deleteLater();
    } else if (QLayout* const inner = item->layout()) {
      clearLayout(*inner);
    }
  }
}

}  // namespace varkoon
