#pragma once
#include <QIcon>

namespace varkoon {

// The application icon at each size the desktop gets, built into the editor
// so a window started from the build tree has it too.
QIcon applicationIcon();

}  // namespace varkoon
