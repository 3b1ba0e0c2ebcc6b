/*
 * Builds the Help menu and opens its two windows, each created on its first request and kept for
 * later ones.
 */
#include "app/menus/HelpMenu.hpp"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "app/menus/AboutDialog.hpp"
#include "app/menus/ShortcutList.hpp"

namespace varkoon {

HelpMenu::HelpMenu(QMenuBar& menuBar, QWidget& window) : QObject(&window), menuBar_(menuBar), window_(window) {
  QMenu& menu = *menuBar.addMenu("&Help");
  shortcuts_ = menu.addAction("Keyboard Shortcuts");
  menu.addSeparator();
  about_ = menu.addAction("About Varkoon");
  // On macOS this role moves the item to the application menu.
  about_->setMenuRole(QAction::AboutRole);
  connect(shortcuts_, &QAction::triggered, this, &HelpMenu::showShortcuts);
  connect(about_, &QAction::triggered, this, &HelpMenu::showAbout);
}

// Beside the window, not modal: the list can stay open while one works.
void HelpMenu::showShortcuts() {
  if (!shortcutList_) shortcutList_ = new ShortcutList(menuBar_, &window_);
  shortcutList_->show();
  // show() does nothing for a list that is already visible but covered; these two calls bring it
  // forward.
  shortcutList_->raise();
  shortcutList_->activateWindow();
}

void HelpMenu::showAbout() {
  if (!aboutDialog_) aboutDialog_ = new AboutDialog(&window_);
  // open() returns at once and blocks only the parent window, unlike exec().
  aboutDialog_->open();
}

}  // namespace varkoon
