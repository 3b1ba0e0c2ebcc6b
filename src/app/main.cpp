// The editor. `varkoon FILE...` opens the first file; while an editor runs,
// a second launch hands its file to it and ends.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QStringList>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "app/Appearance.hpp"
#include "app/CommandLine.hpp"
#include "app/FirstPaintReport.hpp"
#include "app/SettingsFile.hpp"
#include "app/SingleInstance.hpp"
#include "app/TerminationSignals.hpp"
#include "app/VarkoonApp.hpp"

namespace {

// An empty name gives an empty list rather than a list with one empty path, so a launch without a
// file is told apart by emptiness. encodeName produces the bytes the file system expects.
std::vector<std::filesystem::path> asURLs(const QString& file) {
  if (file.isEmpty()) return {};
  return {std::filesystem::path(QFile::encodeName(file).toStdString())};
}

}  // namespace

int main(int argc, char** argv) {
  // Started before anything else, so that the time handed to the first-paint report includes the
  // construction of QApplication.
  QElapsedTimer sinceStart;
  sinceStart.start();
  // A status returned here ends the process before QApplication exists, so such a launch needs no
  // display.
  if (const auto status = varkoon::command_line::answerBeforeStart(argc, argv)) return *status;
  QApplication application(argc, argv);
  QApplication::setApplicationName("Varkoon");
  QGuiApplication::setDesktopFileName("io.github.varkoon.varkoon");
  QGuiApplication::setQuitOnLastWindowClosed(true);
  varkoon::applyAppearance(application);
  // Read through QApplication, which has by now taken out the options Qt itself recognises, so
  // those are not reported as unknown.
  const auto request = varkoon::command_line::parseRequest(QApplication::arguments());
  if (request.unknownOption)
    return varkoon::command_line::tell(varkoon::command_line::usageError(*request.unknownOption));
  const QString file = request.file.value_or(QString());

  varkoon::SingleInstance instance(varkoon::SingleInstance::defaultDirectory());
  // Past this block the process is the primary editor. Otherwise it hands over its file, possibly
  // an empty name, with the activation token, and ends with 0 when that worked and 1 when not.
  if (!instance.becomePrimary()) {
    if (instance.forward(file, 3000, qEnvironmentVariable("XDG_ACTIVATION_TOKEN"))) return 0;
    std::fprintf(stderr, "Varkoon: another editor is running but does not answer.\n");
    return 1;
  }

  // The callback runs from the event loop, so a signal that arrives during start-up takes effect
  // once exec() runs. Leaving exec() then destroys the locals in reverse order: `app` goes before
  // `settings`, which it was given.
  const varkoon::TerminationSignals terminationSignals([] { QCoreApplication::quit(); });
  varkoon::SettingsFile settings(varkoon::SettingsFile::userPath());
  varkoon::VarkoonApp app(varkoon::VarkoonApp::systemPorts(settings), settings);
  QObject::connect(&instance, &varkoon::SingleInstance::documentReceived, &instance,
                   [&app](const QString& forwarded, const QString& activationToken) {
                     // Qt's Wayland client activates the window with this token.
                     if (!activationToken.isEmpty()) qputenv("XDG_ACTIVATION_TOKEN", activationToken.toUtf8());
                     app.openFromOutside(asURLs(forwarded));
                   });
  // The same entry point serves the command line and later launches.
  app.openFromOutside(asURLs(file));
  varkoon::reportFirstPaintIfAsked(app.window(), sinceStart);
  app.show();
  return QApplication::exec();
}
