#pragma once
#include <QApplication>
#include <QMainWindow>
#include <QTest>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/adapters/SettingsFile.hpp"
#include "app/VarkoonApp.hpp"
#include "app/menus/VarkoonCommands.hpp"
#include "support/TempDir.hpp"
#include "support/FakeAudioDevice.hpp"
#include "viewmodel/support/FakeClipboard.hpp"
#include "viewmodel/support/ManualMainLoop.hpp"
#include "viewmodel/support/ScriptedDialogs.hpp"

namespace varkoon::testkit {

// The real application window on fakes: scripted dialogs, a fake audio device,
// a clipboard of its own and a manual clock (or any main loop the test
// passes), with a settings file of its own (starting with `initialSettings`).
// The pointers stay valid as long as the app.
struct AppHarness {
  TempDir config;
  SettingsFile settings{config / "Varkoon.conf"};
  ScriptedDialogs* dialogs = nullptr;
  FakeAudioDevice* device = nullptr;
  FakeClipboard* clipboard = nullptr;
  ManualMainLoop* clock = nullptr;  // null when the test passed its own loop
  std::unique_ptr<VarkoonApp> app;

  explicit AppHarness(std::optional<std::filesystem::path> autosaveURL,
                      std::unique_ptr<MainLoop> loop = nullptr, const Settings::Changes& initialSettings = {}) {
    if (!initialSettings.empty()) settings.change(initialSettings);
    auto scripted = std::make_unique<ScriptedDialogs>();
    auto fake = std::make_unique<FakeAudioDevice>();
    dialogs = scripted.get();
    device = fake.get();
    auto board = std::make_unique<FakeClipboard>();
    clipboard = board.get();
    if (!loop) {
      auto manual = std::make_unique<ManualMainLoop>();
      clock = manual.get();
      loop = std::move(manual);
    }
    app = std::make_unique<VarkoonApp>(
        ProjectViewModel::Ports{.audioDevice = std::move(fake),
                                .mainLoop = std::move(loop),
                                .dialogs = std::move(scripted),
                                .clipboard = std::move(board)},
        settings,
        std::move(autosaveURL));
  }

  ProjectViewModel& vm() { return app->viewModel(); }
  QMainWindow& window() { return app->window(); }
  const VarkoonCommands::Actions& actions() { return app->commands().actions(); }

  // Shown, active and handed to the delegate, so keys reach the shortcuts.
  bool showActive() {
    app->show();
    QApplication::setActiveWindow(&window());
    const bool active = QTest::qWaitForWindowActive(&window());
    QApplication::processEvents();
    return active && app->delegate().hasViewModel();
  }
};

}  // namespace varkoon::testkit
