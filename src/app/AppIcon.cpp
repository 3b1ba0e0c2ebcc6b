#include "app/AppIcon.hpp"

#include <QDir>

namespace varkoon {

QIcon applicationIcon() {
  QIcon icon;
  const QDir sizes(":/icons");
  for (const QString& file : sizes.entryList({"varkoon-*.png"}, QDir::Files)) icon.addFile(sizes.filePath(file));
  return icon;
}

}  // namespace varkoon
