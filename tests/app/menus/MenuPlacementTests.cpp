/*
 * Checks that a place right after an action is given as the menu that holds it and the action that
 * comes next, and that an action outside the bar's menus has none.
 */
#include "app/menus/MenuPlacement.hpp"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace varkoon {
namespace {

TEST(MenuPlacement, FollowsTheActionInWhicheverMenuHoldsIt) {
  QMenuBar bar;
  QMenu* const file = bar.addMenu("File");
  QAction* const open = file->addAction("Open");
  QAction* const save = file->addAction("Save");
  QMenu* const edit = bar.addMenu("Edit");
  QAction* const undo = edit->addAction("Undo");
  // Save and Undo are the last items of their menus, so there is no action to insert before and a
  // null pointer stands for the end.
  const struct {
    QAction* after;
    QMenu* menu;
    QAction* before;
  } cases[] = {{open, file, save}, {save, file, nullptr}, {undo, edit, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.after->text().toStdString());
    const auto placement = placementAfter(bar, *c.after);
    ASSERT_TRUE(placement);
    EXPECT_EQ(placement->menu, c.menu);
    EXPECT_EQ(placement->before, c.before);
  }
}

TEST(MenuPlacement, AnActionInNoMenuHasNoPlace) {
  QMenuBar bar;
  bar.addMenu("File")->addAction("Open");
  QAction loose("Loose");
  EXPECT_FALSE(placementAfter(bar, loose));
}

}  // namespace
}  // namespace varkoon
