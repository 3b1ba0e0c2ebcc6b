#pragma once
#include <QObject>

class QAction;
class QMenuBar;
class QWidget;

namespace varkoon {

class AboutDialog;
class ShortcutList;

// The Help menu: "Keyboard Shortcuts" (a window that lists every shortcut of
// the menu bar and the piano roll's gestures) and "About Varkoon". Both
// windows are made on first use and then shown again.
class HelpMenu final : public QObject {
 public:
  // Owned by `window`; adds itself as the last menu of `menuBar`.
  HelpMenu(QMenuBar& menuBar, QWidget& window);

  QAction& shortcutsAction() { return *shortcuts_; }
  QAction& aboutAction() { return *about_; }
  // Null until first shown.
  ShortcutList* shortcutList() const { return shortcutList_; }
  AboutDialog* aboutDialog() const { return aboutDialog_; }

 private:
  void showShortcuts();
  void showAbout();

  QMenuBar& menuBar_;
  QWidget& window_;
  QAction* shortcuts_ = nullptr;
  QAction* about_ = nullptr;
  ShortcutList* shortcutList_ = nullptr;  // owned by the window
  AboutDialog* aboutDialog_ = nullptr;    // owned by the window
};

}  // namespace varkoon
