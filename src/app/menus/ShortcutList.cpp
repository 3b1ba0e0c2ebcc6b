/*
 * Lists shortcuts read from the live menu bar, followed by a fixed table of gestures. collect()
 * walks the menus into flat rows, refresh() groups those rows under headings in a tree, and
 * fitRows() sizes the dialog to the result. Showing the dialog repeats the reading and the sizing,
 * in that order, since the size depends on the rows.
 */
#include "app/menus/ShortcutList.hpp"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <algorithm>
#include <QScrollBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace varkoon {
namespace {

// "&Open…" reads "Open…"; "&&" is a literal ampersand; what follows a tab is
// the keys the menu shows.
QString plainTitle(const QString& text) {
  QString title;
  for (qsizetype i = 0; i < text.size() && text[i] != '\t'; ++i) {
    // Skips the marker and takes the next character as it is: "Save && &Quit" followed by a tab
    // and keys gives "Save & Quit". An ampersand at the very end has nothing to mark and is kept.
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    title += text[i];
  }
  return title;
}

// An action may have several shortcuts; they are joined in the platform's notation, with commas
// between them.
QString keys(const QAction& action) {
  QStringList texts;
  for (const QKeySequence& shortcut : action.shortcuts()) texts << shortcut.toString(QKeySequence::NativeText);
  return texts.join(", ");
}

// Goes depth first, in menu order. Actions without a shortcut are left out, so a menu with none
// leaves no rows and later no heading.
void collect(const QList<QAction*>& actions, const QString& menu, std::vector<MenuShortcut>& into) {
  for (const QAction* action : actions) {
    if (action->isSeparator()) continue;
    if (const QMenu* submenu = action->menu()) {
      const QString title = plainTitle(action->text());
      // The path grows with the depth: an action in Export inside File is filed under "File ›
      // Export". At the top level `menu` is empty and the title stands alone.
      collect(submenu->actions(), menu.isEmpty() ? title : menu + " \u203a " + title, into);
    } else if (!action->shortcuts().isEmpty()) {
      into.push_back({menu, plainTitle(action->text()), keys(*action)});
    }
  }
}

QTreeWidgetItem* group(QTreeWidget& tree, const QString& title) {
  auto* const item = new QTreeWidgetItem(&tree, {title});
  // Spanning is a property of the view, so the item has to be in the tree first, which the
  // constructor above takes care of.
  item->setFirstColumnSpanned(true);
  QFont bold = item->font(0);
  bold.setBold(true);
  item->setFont(0, bold);
  return item;
}

}  // namespace

std::vector<MenuShortcut> menuShortcuts(const QMenuBar& menuBar) {
  std::vector<MenuShortcut> shortcuts;
  collect(menuBar.actions(), QString(), shortcuts);
  return shortcuts;
}

// The menu bar is kept by reference and read again later, so it must outlive this dialog.
ShortcutList::ShortcutList(const QMenuBar& menuBar, QWidget* parent)
    : QDialog(parent), menuBar_(menuBar), tree_(new QTreeWidget) {
  setWindowTitle("Keyboard Shortcuts");
  tree_->setColumnCount(2);
  tree_->setHeaderLabels({"Command", "Keys or mouse"});
  tree_->setRootIsDecorated(false);
  tree_->setSelectionMode(QAbstractItemView::NoSelection);
  tree_->setFocusPolicy(Qt::NoFocus);
  tree_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // Lets the view take one row height for the whole tree; fitRows() relies on the same assumption.
  tree_->setUniformRowHeights(true);
  auto* const layout = new QVBoxLayout(this);
  layout->addWidget(tree_);
  refresh();
}

void ShortcutList::refresh() {
  tree_->clear();
  QTreeWidgetItem* current = nullptr;
  QString currentMenu;
  for (const MenuShortcut& shortcut : menuShortcuts(menuBar_)) {
    // A heading starts when the path differs from that of the row before, so rows must arrive in
    // menu order. If File has shortcuts both before and after a submenu with its own, "File"
    // appears twice, with the submenu's heading between.
    if (!current || shortcut.menu != currentMenu) current = group(*tree_, currentMenu = shortcut.menu);
    new QTreeWidgetItem(current, {shortcut.command, shortcut.keys});
  }
  for (const GestureGroup& gestures : gestureGroups) {
    QTreeWidgetItem* const place = group(*tree_, gestures.title);
    for (const Gesture& gesture : gestures.gestures) new QTreeWidgetItem(place, {gesture.command, gesture.how});
  }
  // The root decoration is off, so the groups are opened here rather than left for the user to
  // expand.
  tree_->expandAll();
}

// Refreshing here picks up shortcuts and menu items that changed since the last time. The size is
// set before the base class handles the event.
void ShortcutList::showEvent(QShowEvent* event) {
  refresh();
  fitRows();
  QDialog::showEvent(event);
}

// Wide enough for every row and tall enough for all of them, as far as the
// screen allows (then it scrolls down, never sideways).
void ShortcutList::fitRows() {
  int rows = 0;
  // Counts headings as well as their children: 3 groups with 10 entries make 13 rows.
  for (QTreeWidgetItemIterator it(tree_); *it; ++it) ++rows;
  const int frame = 2 * tree_->frameWidth();
  const QMargins margins = layout()->contentsMargins();
  // Room added to the bare text width, as horizontalAdvance() knows nothing of a cell's padding.
  constexpr int cellMargins = 24;
  int columns = 0;
  for (int c = 0; c < tree_->columnCount(); ++c) {
    int widest = tree_->header()->sectionSizeHint(c);
    // A heading spans the columns, so its text must not widen the first one. In the second column
    // it has no text and adds just the margin. A longest entry of 150 pixels makes its column 174
    // wide, unless the header needs more.
    for (QTreeWidgetItemIterator it(tree_); *it; ++it)
      if (c > 0 || !(*it)->isFirstColumnSpanned())
        widest = std::max(widest, QFontMetrics((*it)->font(c)).horizontalAdvance((*it)->text(c)) + cellMargins);
    columns += widest;
  }
  // The scroll bar's width is included even when none is needed, so that one appearing on a small
  // screen does not cover the columns. The height is the header plus the row count times the
  // height of the first row.
  QSize wanted(columns + frame + tree_->verticalScrollBar()->sizeHint().width(),
               tree_->header()->sizeHint().height() + rows * tree_->sizeHintForRow(0) + frame);
  wanted += QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
  // Each dimension is limited separately, so a list too tall for the screen keeps its full width.
  if (const QScreen* const screen = this->screen()) wanted = wanted.boundedTo(screen->availableSize());
  resize(wanted);
}

}  // namespace varkoon
