#pragma once
// Box layouts with exact spacing and padding (Qt's defaults come from the
// style). Qt reads a negative spacing as "use the style's", so a control
// whose parts overlap (PixelSegments) places them itself.
//
//   auto* row = makeRow(this, 14, {14, 0, 14, 0});   // on a widget
//   row->addWidget(title);
//   addFlexibleSpace(*row, 8);
//   auto* inner = makeRow(nullptr, 6);               // nested: row->addLayout(inner)
//   clearLayout(*row);                               // before rebuilding the children
#include <QMargins>

class QBoxLayout;
class QHBoxLayout;
class QLayout;
class QVBoxLayout;
class QWidget;

namespace varkoon {

// With a null parent the layout is meant to be nested with addLayout().
QHBoxLayout* makeRow(QWidget* parent, int spacing, QMargins padding = {});
QVBoxLayout* makeColumn(QWidget* parent, int spacing, QMargins padding = {});

// Space that grows to take what is left, never narrower (or, in a column,
// shorter) than `minimum`; the layout's spacing lies on both sides of it.
void addFlexibleSpace(QBoxLayout& layout, int minimum = 0);

// Empties the layout: child widgets are hidden and deleted later, so this is
// safe inside a callback that one of them triggered.
void clearLayout(QLayout& layout);

}  // namespace varkoon
