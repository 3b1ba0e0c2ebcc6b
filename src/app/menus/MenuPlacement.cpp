/*
 * Finds the position behind a menu item, looking in the bar's top-level menus but not in their
 * submenus.
 */
#include "app/menus/MenuPlacement.hpp"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace varkoon {

std::optional<MenuPlacement> placementAfter(const QMenuBar& menuBar, const QAction& after) {
  for (QAction* const item : menuBar.actions()) {
    QMenu* const menu = item->menu();
    if (!menu) continue;
    const auto actions = menu->actions();
    const auto at = actions.indexOf(&after);
    if (at < 0) continue;
    // In {A, after, B} `at` is 1 and `before` is B; in {A, after} it is null, which Qt's insert
    // calls take as "append".
    return MenuPlacement{.menu = menu, .before = at + 1 < actions.size() ? actions[at + 1] : nullptr};
  }
  return std::nullopt;
}

}  // namespace varkoon
