#include "app/AppIcon.hpp"

#include <QDir>

namespace varkoon {

// Each file given with its size ("varkoon-48.png"), so that none is decoded
// before a pixmap of it is asked for.
QIcon applicationIcon() {
  QIcon icon;
  const QDir sizes(":/icons");
  for (const QString& file : sizes.entryList({"varkoon-*.png"}, QDir::Files)) {
    const int size = file.section('-', 1).section('.', 0, 0).toInt();
    icon.addFile(sizes.filePath(file), QSize(size, size));
  }
  return icon;
}

}  // namespace varkoon
