/*
 * Checks the row and column helpers by exact pixel arithmetic on fixed-size children, and that
 * clearing a layout also empties the layouts nested in it.
 */
#include "ui/widgets/Layout.hpp"

#include <gtest/gtest.h>

#include <QBoxLayout>
#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include "ui/widgets/support/WidgetProbe.hpp"

namespace varkoon {
namespace {

// Has no parent yet; adding it to a widget's layout hands it to that widget, which then deletes
// it.
QWidget* fixed(int width, int height) {
  auto* const widget = new QWidget;
  widget->setFixedSize(width, height);
  return widget;
}

TEST(Layout, RowPlacesChildrenWithExactSpacingAndPadding) {
  QWidget box;
  auto* const row = makeRow(&box, 6, {14, 3, 14, 3});
  QWidget* const a = fixed(10, 20);
  QWidget* const b = fixed(7, 20);
  row->addWidget(a);
  row->addWidget(b);
  EXPECT_EQ(box.sizeHint(), QSize(14 + 10 + 6 + 7 + 14, 26));
  testkit::renderWidget(box);
  EXPECT_EQ(a->geometry(), QRect(14, 3, 10, 20));
  // Left padding 14, the first child's 10 and the spacing of 6 put the second at 30.
  EXPECT_EQ(b->geometry(), QRect(30, 3, 7, 20));
}

TEST(Layout, FlexibleSpaceTakesTheRestButKeepsItsMinimum) {
  QWidget box;
  auto* const row = makeRow(&box, 0);
  QWidget* const left = fixed(10, 10);
  QWidget* const right = fixed(10, 10);
  row->addWidget(left);
  addFlexibleSpace(*row, 8);
  row->addWidget(right);
  EXPECT_EQ(box.minimumSizeHint().width(), 28);
  box.resize(100, 10);
  testkit::renderWidget(box);
  // The space grows from 8 to 80, leaving the right child at 10 + 80 = 90.
  EXPECT_EQ(right->x(), 90);

  QWidget column;
  auto* const stack = makeColumn(&column, 2);
  stack->addWidget(fixed(10, 10));
  addFlexibleSpace(*stack, 5);
  stack->addWidget(fixed(10, 10));
  EXPECT_EQ(column.minimumSizeHint().height(), 10 + 2 + 5 + 2 + 10);  // spaced like any item
}

TEST(Layout, ClearLayoutEmptiesNestedLayoutsAndDeletesWidgetsLater) {
  QWidget box;
  auto* const row = makeRow(&box, 0);
  auto* const inner = makeRow(nullptr, 0);
  // The inner row was made without a widget, so it joins the outer one before it gets a child.
  row->addLayout(inner);
  const QPointer<QWidget> outerChild = fixed(5, 5);
  const QPointer<QWidget> innerChild = fixed(5, 5);
  row->addWidget(outerChild);
  inner->addWidget(innerChild);
  clearLayout(*row);
  EXPECT_EQ(row->count(), 0);
  ASSERT_FALSE(outerChild.isNull());
  EXPECT_TRUE(outerChild->isHidden());
  // No event loop runs here, so the queued deletions are carried out by hand; the QPointers turn
  // null once the widgets are gone.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(outerChild.isNull());
  EXPECT_TRUE(innerChild.isNull());
}

}  // namespace
}  // namespace varkoon
