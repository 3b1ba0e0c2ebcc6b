/*
 * Takes the process from argv to the end of the event loop in a fixed order, returning early
 * wherever a stage settles the launch: a command-line answer before QApplication exists, an
 * unknown option after it, then a claim that finds another editor. Only a process that keeps the
 * editor role builds the settings and the app and connects forwarded documents, signals and
 * display loss to them.
 */
#include "app/EditorMain.hpp"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QStringList>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "app/Appearance.hpp"
#include "app/CommandLine.hpp"
#include "app/instance/DisplayConnectionLoss.hpp"
#include "app/FirstPaintReport.hpp"
#include "app/instance/RuntimeDirectory.hpp"
#include "app/adapters/SettingsFile.hpp"
#include "app/instance/SingleInstance.hpp"
#include "app/instance/TerminationSignals.hpp"
#include "app/VarkoonApp.hpp"

namespace varkoon {
namespace {

std::vector<std::filesystem::path> asURLs(const QString& file) {
  // An empty name gives an empty list, which is how a launch without a document is passed on.
  if (file.isEmpty()) return {};
  return {std::filesystem::path(QFile::encodeName(file).toStdString())};
}

}  // namespace

int runEditor(int argc, char** argv, const std::function<void(VarkoonApp&)>& onShown) {
  QElapsedTimer sinceStart;
  // Started before anything else, so the first paint report also covers the argument checks and
  // Qt's own start.
  sinceStart.start();
  if (const auto status = command_line::answerBeforeStart(argc, argv)) return *status;
  QApplication application(argc, argv);
  QApplication::setApplicationName("Varkoon");
  QGuiApplication::setDesktopFileName("io.github.varkoon.varkoon");
  QGuiApplication::setQuitOnLastWindowClosed(true);
  applyAppearance(application);
  // Has to follow the QApplication constructor, which removes Qt's options; read earlier,
  // -platform would be reported as unknown.
  const auto request = command_line::parseRequest(QApplication::arguments());
  if (request.unknownOption) return command_line::tell(command_line::usageError(*request.unknownOption));
  const QString file = request.file.value_or(QString());
  std::fputs(command_line::onlyFirstFileNote(request).c_str(), stderr);

  SingleInstance instance(runtime_directory::locate());
  // Settled before the settings and the app are built, so a launch that hands its file over ends
  // without creating a window.
  switch (instance.claim(file)) {
    case SingleInstance::Role::forwarded:
      return 0;
    case SingleInstance::Role::notHandedOver:
      return 1;
    case SingleInstance::Role::editor:
    case SingleInstance::Role::editorWithoutHandOver:
      break;
  }

  // exit(), not quit(): a signal ends the editor without the questions a
  // closing window asks (a running export is cancelled as the app ends).
  const TerminationSignals terminationSignals([] { QCoreApplication::exit(0); });
  SettingsFile settings(SettingsFile::userPath());
  VarkoonApp app(VarkoonApp::systemPorts(settings), settings);
  // Declared after app and so destroyed before it; the callback's reference to app stays valid as
  // long as this object exists.
  const DisplayConnectionLoss displayLoss([&app] { app.delegate().willTerminate(); });
  QObject::connect(&instance, &SingleInstance::documentReceived, &instance,
                   [&app](const QString& forwarded) { app.openFromOutside(asURLs(forwarded)); });
  app.openFromOutside(asURLs(file));
  reportFirstPaintIfAsked(app.window(), sinceStart);
  app.show();
  // The zero timer fires only once exec() runs. Capturing onShown by reference works because this
  // function does not return before the loop has ended.
  if (onShown) QTimer::singleShot(0, &app.window(), [&app, &onShown] { onShown(app); });
  return QApplication::exec();
}

}  // namespace varkoon
