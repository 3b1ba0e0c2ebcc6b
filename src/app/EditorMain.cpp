#include "app/EditorMain.hpp"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMainWindow>
#include <QStringList>
#include <QTimer>
#include <filesystem>
#include <vector>

#include "app/Appearance.hpp"
#include "app/DisplayConnectionLoss.hpp"
#include "app/FirstPaintReport.hpp"
#include "app/RuntimeDirectory.hpp"
#include "app/SingleInstance.hpp"
#include "app/TerminationSignals.hpp"
#include "app/VarkoonApp.hpp"

namespace varkoon {
namespace {

// Absolute, since a running editor may have another working folder.
QString firstFileArgument(const QStringList& arguments) {
  for (qsizetype i = 1; i < arguments.size(); ++i)
    if (!arguments[i].isEmpty()) return QFileInfo(arguments[i]).absoluteFilePath();
  return {};
}

std::vector<std::filesystem::path> asURLs(const QString& file) {
  if (file.isEmpty()) return {};
  return {std::filesystem::path(QFile::encodeName(file).toStdString())};
}

}  // namespace

int runEditor(int argc, char** argv, const std::function<void(VarkoonApp&)>& onShown) {
  QElapsedTimer sinceStart;
  sinceStart.start();
  QApplication application(argc, argv);
  QApplication::setApplicationName("Varkoon");
  QGuiApplication::setDesktopFileName("varkoon");
  QGuiApplication::setQuitOnLastWindowClosed(true);
  applyAppearance(application);
  const QString file = firstFileArgument(QApplication::arguments());

  SingleInstance instance(runtime_directory::locate());
  if (instance.claim(file) == SingleInstance::Role::forwarded) return 0;

  const TerminationSignals terminationSignals([] { QCoreApplication::quit(); });
  VarkoonApp app(VarkoonApp::systemPorts());
  const DisplayConnectionLoss displayLoss([&app] { app.delegate().willTerminate(); });
  QObject::connect(&instance, &SingleInstance::documentReceived, &instance,
                   [&app](const QString& forwarded) { app.openFromOutside(asURLs(forwarded)); });
  app.openFromOutside(asURLs(file));
  reportFirstPaintIfAsked(app.window(), sinceStart);
  app.show();
  if (onShown) QTimer::singleShot(0, &app.window(), [&app, &onShown] { onShown(app); });
  return QApplication::exec();
}

}  // namespace varkoon
