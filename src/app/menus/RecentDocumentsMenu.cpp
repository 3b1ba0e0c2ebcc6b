/*
 * Maintains a submenu of recent files behind the Open item. Signals of the view model lead to
 * follow(), which adds a saved document to the stored list; rebuild() then turns that list into
 * items. Rebuilding also happens when the menu is about to show, since files can disappear in the
 * meantime.
 */
#include "app/menus/RecentDocumentsMenu.hpp"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>

#include "ui/widgets/Observe.hpp"
#include "viewmodel/ProjectViewModel.hpp"

namespace varkoon {
namespace {

// An action can sit on several widgets, such as a window and a menu; the first menu among them
// counts.
QMenu* menuHolding(QAction& action) {
  for (QObject* const object : action.associatedObjects())
    if (auto* const menu = qobject_cast<QMenu*>(object)) return menu;
  return nullptr;
}

// "song.varkoon [~/Music/tunes]": the name first, the folder to tell apart
// two documents of the same name.
QString itemText(const std::filesystem::path& document) {
  const QString path = QFile::decodeName(document.c_str());
  const QFileInfo info(path);
  QString folder = QDir::toNativeSeparators(info.path());
  const QString home = QDir::homePath();
  // The slash keeps a sibling folder from matching: with home /home/ann, /home/ann/Music becomes
  // ~/Music, while /home/anna stays as it is.
  if (folder == home || folder.startsWith(home + "/")) folder = "~" + folder.mid(home.size());
  QString text = info.fileName() + " [" + folder + "]";
  // A single ampersand in a menu text marks the next letter as its access key, so a literal one is
  // doubled.
  return text.replace("&", "&&");
}

}  // namespace

RecentDocumentsMenu::RecentDocumentsMenu(ProjectViewModel& vm, QAction& open, Settings& settings)
    : QObject(&open), vm_(vm), recent_(settings) {
  // `open` must already be in a menu when this runs, as the new submenu takes its place and parent
  // from there.
  QMenu* const file = menuHolding(open);
  menu_ = new QMenu(title, file);
  const QList<QAction*> items = file->actions();
  const qsizetype openIndex = items.indexOf(&open);
  file->insertMenu(openIndex + 1 < items.size() ? items[openIndex + 1] : nullptr, menu_);
  connect(menu_, &QMenu::aboutToShow, this, &RecentDocumentsMenu::rebuild);
  auto& s = vm_.changed();
  observe(*this, {&s.fileURL, &s.hasUnsavedChanges}, [this] { follow(); });
  rebuild();
}

// The old items go later: one of them may be the one being triggered.
void RecentDocumentsMenu::rebuild() {
  // actions() returns a list of its own, so removing items from the menu does not disturb the
  // loop.
  for (QAction* const old : menu_->actions()) {
    menu_->removeAction(old);
    old->deleteLater();
  }
  const auto documents = recent_.documents();
  for (const std::filesystem::path& document : documents) {
    QAction* const item = menu_->addAction(itemText(document));
    std::error_code error;
    // With an error code the check does not throw; a path that cannot be examined simply gives
    // false and a disabled item.
    item->setEnabled(std::filesystem::is_regular_file(document, error));
    // The path is captured by copy, because `documents` ends with this call.
    connect(item, &QAction::triggered, this, [this, document] { vm_.openAfterAsking(document); });
  }
  menu_->addSeparator();
  QAction* const clear = menu_->addAction(clearTitle);
  clear->setEnabled(!documents.empty());
  connect(clear, &QAction::triggered, this, [this] {
    recent_.clear();
    // This runs inside the click on the very item being replaced, which is why rebuild() defers
    // deletion.
    rebuild();
  });
}

// A document that is open and saved has just been opened or saved.
void RecentDocumentsMenu::follow() {
  // Either signal can arrive first. A document without a path, or one with unsaved edits, is not
  // recorded until both conditions hold.
  if (!vm_.fileURL() || vm_.hasUnsavedChanges()) return;
  recent_.add(*vm_.fileURL());
  rebuild();
}

}  // namespace varkoon
