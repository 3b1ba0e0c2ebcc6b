#pragma once
#include <optional>

class QAction;
class QMenu;
class QMenuBar;

namespace varkoon {

// Where items go to follow `after` directly: the menu of the bar that holds
// it, and the item they go in front of (null at the menu's end).
struct MenuPlacement {
  QMenu* menu = nullptr;
  QAction* before = nullptr;
};

// Empty when no menu of `menuBar` holds `after`.
std::optional<MenuPlacement> placementAfter(const QMenuBar& menuBar, const QAction& after);

}  // namespace varkoon
