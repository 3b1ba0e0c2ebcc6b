// Renders the editor holding a song into a PNG, offscreen, for the README:
//   varkoon-screenshot SONG OUT.png
// The real window, menus and panels with the real (silent) ports; settings,
// autosave and runtime files go to a temporary folder, so nothing of the
// user's is read or written.
#include <stdlib.h>

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "app/Appearance.hpp"
#include "app/adapters/SettingsFile.hpp"
#include "app/VarkoonApp.hpp"
#include "viewmodel/ProjectViewModel.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "Usage: varkoon-screenshot SONG OUT.png\n");
    return 2;
  }
  const QTemporaryDir scratch;
  if (!scratch.isValid()) return 1;
  const QByteArray folder = QFile::encodeName(scratch.path());
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("QT_SCALE_FACTOR", "1", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("XDG_RUNTIME_DIR", folder.constData(), 1);
  setenv("XDG_CONFIG_HOME", folder.constData(), 1);

  QApplication application(argc, argv);
  QApplication::setApplicationName("Varkoon");
  varkoon::applyAppearance(application);
  varkoon::SettingsFile settings(std::filesystem::path(folder.toStdString()) / "Varkoon.conf");
  varkoon::VarkoonApp editor(varkoon::VarkoonApp::systemPorts(settings), settings, std::nullopt);
  const std::filesystem::path song = std::filesystem::absolute(argv[1]);
  editor.openFromOutside({song});
  editor.show();

  int status = 1;
  // Once the document is in and the window has painted.
  QTimer::singleShot(300, &application, [&] {
    if (editor.viewModel().fileURL() != song) {
      std::fprintf(stderr, "varkoon-screenshot: could not open %s\n", argv[1]);
    } else if (!editor.window().grab().save(QFile::decodeName(argv[2]), "PNG")) {
      std::fprintf(stderr, "varkoon-screenshot: could not write %s\n", argv[2]);
    } else {
      status = 0;
    }
    QApplication::quit();
  });
  QApplication::exec();
  return status;
}
