// main() for Qt widget tests: headless, unscaled, on one desktop-sized screen
// (1600 x 1000, so the editor's window fits as on a real desktop), with a
// private runtime folder, and a QApplication alive for the whole run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

int main(int argc, char** argv) {
  setenv("QT_SCALE_FACTOR", "1", 1);
  const QTemporaryDir runtime;
  if (!runtime.isValid()) return EXIT_FAILURE;
  setenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit().constData(), 1);
  const QString screens = runtime.filePath("screens.json");
  QFile config(screens);
  if (!config.open(QIODevice::WriteOnly) ||
      config.write(R"({"screens": [{"name": "desktop", "x": 0, "y": 0, "width": 1600, "height": 1000,)"
                   R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})") < 0)
    return EXIT_FAILURE;
  config.close();
  setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screens).toLocal8Bit().constData(), 1);
  const QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
