#pragma once
#include <QSize>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "app/AppDelegate.hpp"
#include "document/ProjectStore.hpp"
#include "viewmodel/ProjectViewModel.hpp"

class QMainWindow;

namespace varkoon {

class HelpMenu;
class ExportCommands;
class ExportController;
class HandOver;
class ImportCommands;
class MidiImport;
class UgeImport;
class MainView;
class RecentDocumentsMenu;
class SongCommands;
class Settings;
class VarkoonCommands;

// The application: the one view model, created before the window, the
// editor window with MainView as its content, the menus and the delegate.
// The ports are injected, so tests run the real window on fakes.
class VarkoonApp {
 public:
  // The least a first window gets; WindowPlacement gives it more of a larger screen.
  static constexpr QSize defaultContentSize{1100, 700};

  // SDL audio, Qt timers and Qt dialogs (which start in a folder the
  // settings remember).
  static ProjectViewModel::Ports systemPorts(const Settings& settings);

  // The settings (window placement, recent documents) outlive the app.
  VarkoonApp(ProjectViewModel::Ports ports, Settings& settings,
             std::optional<std::filesystem::path> autosaveURL = project_store::autosaveURL());
  ~VarkoonApp();
  VarkoonApp(const VarkoonApp&) = delete;
  VarkoonApp& operator=(const VarkoonApp&) = delete;

  // Once the content has been shown the delegate gets the view model and
  // opens a document that arrived before.
  void show();
  // A document from outside (the command line, a second launch): once no
  // modal dialog is open the window comes to the front and the document
  // opens as Open opens one, asking first about unsaved work.
  void openFromOutside(const std::vector<std::filesystem::path>& urls);

  ProjectViewModel& viewModel() { return *vm_; }
  QMainWindow& window() { return *window_; }
  MainView& content() { return *content_; }
  VarkoonCommands& commands() { return *commands_; }
  const ExportController& exports() const { return *exports_; }
  AppDelegate& delegate() { return delegate_; }
  RecentDocumentsMenu& recentDocuments() { return *recentDocuments_; }
  HelpMenu& help() { return *help_; }
  ExportCommands& exportCommands() { return *exportCommands_; }
  ImportCommands& importCommands() { return *importCommands_; }
  SongCommands& songCommands() { return *songCommands_; }

 private:
  void deliverFromOutside(const std::vector<std::filesystem::path>& urls);

  std::unique_ptr<ProjectViewModel> vm_;
  AppDelegate delegate_;
  std::unique_ptr<ExportController> exports_;  // outlives the window's export menu items
  std::unique_ptr<MidiImport> imports_;        // outlives the window's import menu item
  std::unique_ptr<UgeImport> gameBoyImports_;  // likewise
  std::unique_ptr<QMainWindow> window_;  // goes before the view model it observes
  MainView* content_ = nullptr;          // owned by the window
  VarkoonCommands* commands_ = nullptr;  // owned by the window
  RecentDocumentsMenu* recentDocuments_ = nullptr;  // owned by the File menu
  HelpMenu* help_ = nullptr;                        // owned by the window
  ExportCommands* exportCommands_ = nullptr;  // owned by the window
  SongCommands* songCommands_ = nullptr;  // owned by the window
  HandOver* handOver_ = nullptr;              // owned by the window
  ImportCommands* importCommands_ = nullptr;  // owned by the window
};

}  // namespace varkoon
