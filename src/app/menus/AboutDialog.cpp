#include "app/menus/AboutDialog.hpp"

#include <SDL_version.h>

#include <nlohmann/json.hpp>

#include "app/AppIcon.hpp"

namespace varkoon {
namespace {

QString sdlVersion() {
  SDL_version linked;
  SDL_GetVersion(&linked);
  return QString("%1.%2.%3").arg(linked.major).arg(linked.minor).arg(linked.patch);
}

QString libraryLines() {
  QString lines;
  for (const Library& library : librariesUsed())
    lines += QString("<li>%1 %2 \u2014 %3</li>").arg(library.name, library.version, library.licence);
  return "<ul>" + lines + "</ul>";
}

}  // namespace

std::vector<Library> librariesUsed() {
  return {
      {"Qt", qVersion(), "LGPL-3.0-only"},
      {"SDL", sdlVersion(), "Zlib"},
      {"JSON for Modern C++ (nlohmann/json)",
       QString("%1.%2.%3")
           .arg(NLOHMANN_JSON_VERSION_MAJOR)
           .arg(NLOHMANN_JSON_VERSION_MINOR)
           .arg(NLOHMANN_JSON_VERSION_PATCH),
       "MIT"},
  };
}

AboutDialog::AboutDialog(QWidget* parent) : QMessageBox(parent) {
  setWindowTitle("About Varkoon");
  setIconPixmap(applicationIcon().pixmap(64, 64));
  setTextFormat(Qt::RichText);
  setText("<h3>Varkoon " VARKOON_VERSION "</h3><p>" + QString(description) + "</p>");
  setInformativeText("<p>Built with:</p>" + libraryLines());
  setStandardButtons(QMessageBox::Close);
}

}  // namespace varkoon
