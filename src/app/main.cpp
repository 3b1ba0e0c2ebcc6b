// The editor. `varkoon FILE...` opens the first file; while an editor runs,
// a second launch hands its file to it and ends.
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMainWindow>
#include <QStringList>
#include <filesystem>
#include <vector>

#include "app/Appearance.hpp"
#include "app/DisplayConnectionLoss.hpp"
#include "app/FirstPaintReport.hpp"
#include "app/RuntimeDirectory.hpp"
#include "app/SingleInstance.hpp"
#include "app/TerminationSignals.hpp"
#include "app/VarkoonApp.hpp"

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

int main(int argc, char** argv) {
  QElapsedTimer sinceStart;
  sinceStart.start();
  QApplication application(argc, argv);
  QApplication::setApplicationName("Varkoon");
  QGuiApplication::setDesktopFileName("varkoon");
  QGuiApplication::setQuitOnLastWindowClosed(true);
  varkoon::applyAppearance(application);
  const QString file = firstFileArgument(QApplication::arguments());

  varkoon::SingleInstance instance(varkoon::runtime_directory::locate());
  if (instance.claim(file) == varkoon::SingleInstance::Role::forwarded) return 0;

  const varkoon::TerminationSignals terminationSignals([] { QCoreApplication::quit(); });
  varkoon::VarkoonApp app(varkoon::VarkoonApp::systemPorts());
  const varkoon::DisplayConnectionLoss displayLoss([&app] { app.delegate().willTerminate(); });
  QObject::connect(&instance, &varkoon::SingleInstance::documentReceived, &instance,
                   [&app](const QString& forwarded) { app.openFromOutside(asURLs(forwarded)); });
  app.openFromOutside(asURLs(file));
  varkoon::reportFirstPaintIfAsked(app.window(), sinceStart);
  app.show();
  return QApplication::exec();
}
