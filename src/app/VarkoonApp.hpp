#pragma once
#include <QSize>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "app/AppDelegate.hpp"
#include "model/ProjectStore.hpp"
#include "viewmodel/ProjectViewModel.hpp"

class QMainWindow;

namespace varkoon {

class MainView;
class VarkoonCommands;

// The application: the one view model, created before the window, the
// editor window with MainView as its content, the menus and the delegate.
// The ports are injected, so tests run the real window on fakes.
class VarkoonApp {
 public:
  static constexpr QSize defaultContentSize{1100, 700};

  // SDL audio, Qt timers, Qt dialogs and the user's settings file.
  static ProjectViewModel::Ports systemPorts();

  explicit VarkoonApp(ProjectViewModel::Ports ports,
                      std::optional<std::filesystem::path> autosaveURL = project_store::autosaveURL());
  ~VarkoonApp();
  VarkoonApp(const VarkoonApp&) = delete;
  VarkoonApp& operator=(const VarkoonApp&) = delete;

  // Once the content has been shown the delegate gets the view model and
  // opens a document that arrived before.
  void show();
  // A document from outside (the command line, a second launch): opened
  // without asking, and the window comes to the front.
  void openFromOutside(const std::vector<std::filesystem::path>& urls);

  ProjectViewModel& viewModel() { return *vm_; }
  QMainWindow& window() { return *window_; }
  MainView& content() { return *content_; }
  VarkoonCommands& commands() { return *commands_; }
  AppDelegate& delegate() { return delegate_; }

 private:
  std::unique_ptr<ProjectViewModel> vm_;
  AppDelegate delegate_;
  std::unique_ptr<QMainWindow> window_;  // goes before the view model it observes
  MainView* content_ = nullptr;          // owned by the window
  VarkoonCommands* commands_ = nullptr;  // owned by the window
};

}  // namespace varkoon
