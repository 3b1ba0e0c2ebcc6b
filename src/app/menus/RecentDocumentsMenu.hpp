#pragma once
#include <QObject>

#include "app/RecentDocuments.hpp"

class QAction;
class QMenu;

namespace varkoon {

class ProjectViewModel;
class Settings;

// File → Open Recent: the recent documents, newest first, each opened through
// the same discard question as Open; a document that no longer exists is
// listed but disabled; "Clear Menu" at the bottom. It follows the view model:
// a document opened or saved goes to the top.
class RecentDocumentsMenu final : public QObject {
 public:
  static constexpr const char* title = "Open Recent";
  static constexpr const char* clearTitle = "Clear Menu";

  // Placed right after `open` in its menu, and owned by that menu.
  RecentDocumentsMenu(ProjectViewModel& vm, QAction& open, Settings& settings);

  QMenu& menu() { return *menu_; }
  // Reads the list again and checks which documents still exist (also done
  // each time the menu opens).
  void rebuild();

 private:
  void follow();

  ProjectViewModel& vm_;
  RecentDocuments recent_;
  QMenu* menu_ = nullptr;  // owned by the File menu
};

}  // namespace varkoon
