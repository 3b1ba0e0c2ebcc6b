#pragma once

class QApplication;

namespace varkoon {

// The editor's dark pixel look for what Qt draws itself: menus, scroll bars,
// tooltips, message boxes and file dialogs. The editor's own views paint
// every pixel themselves and do not depend on it.
void applyAppearance(QApplication& application);

}  // namespace varkoon
