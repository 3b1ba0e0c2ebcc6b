#include "app/VarkoonApp.hpp"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>
#include <functional>

#include "app/AppIcon.hpp"
#include "app/FirstPaintReport.hpp"
#include "app/menus/ExportCommands.hpp"
#include "app/menus/HelpMenu.hpp"
#include "app/menus/ImportCommands.hpp"
#include "app/menus/LiveInputCommands.hpp"
#include "app/instance/HandOver.hpp"
#include "app/menus/NoteCommands.hpp"
#include "app/adapters/QtClipboard.hpp"
#include "app/adapters/QtDialogs.hpp"
#include "app/adapters/QtExportDialogs.hpp"
#include "app/adapters/QtMainLoop.hpp"
#include "app/adapters/QtMidiImportDialogs.hpp"
#include "app/adapters/QtUgeImportDialogs.hpp"
#include "app/adapters/LoadedMidi.hpp"
#include "app/adapters/LoadedSdlAudio.hpp"
#include "app/menus/RecentDocumentsMenu.hpp"
#include "app/menus/SongCommands.hpp"
#include "app/menus/VarkoonCommands.hpp"
#include "app/WindowPlacement.hpp"
#include "ui/window/AlertPresenter.hpp"
#include "ui/song/SequencerStrip.hpp"
#include "ui/song/StripCanvas.hpp"
#include "ui/window/MainView.hpp"
#include "ui/window/KeyboardFilter.hpp"
#include "ui/pianoroll/PianoRollCanvas.hpp"
#include "ui/pianoroll/PianoRollView.hpp"
#include "viewmodel/documents/ExportController.hpp"
#include "viewmodel/documents/MidiImport.hpp"
#include "viewmodel/documents/UgeImport.hpp"

namespace varkoon {
namespace {

// The view model keeps its own settings (Preview Notes) in the same file.
ProjectViewModel::Ports withSettings(ProjectViewModel::Ports ports, Settings& settings) {
  ports.settings = &settings;
  return ports;
}

// Calls `onShown` once, after the watched widget's first show has finished.
class FirstShow final : public QObject {
 public:
  FirstShow(QWidget& widget, std::function<void()> onShown) : QObject(&widget), onShown_(std::move(onShown)) {
    widget.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show) return false;
    watched->removeEventFilter(this);
    // Not inside show(): opening a document may present an alert.
    QTimer::singleShot(0, this, [this] {
      onShown_();
      deleteLater();
    });
    return false;
  }

 private:
  std::function<void()> onShown_;
};

// Closing the window is how the editor quits: a running export is asked
// about first, and once the window has closed the process ends whatever
// other windows (the export's progress, Help) are still open.
class QuitGuard final : public QObject {
 public:
  QuitGuard(QWidget& window, ExportController& exports) : QObject(&window), exports_(exports) {
    window.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Close) return false;
    if (!exports_.confirmQuit()) {
      event->ignore();
      return true;
    }
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    return false;
  }

 private:
  ExportController& exports_;
};

QMenu* menuTitled(const QMenuBar& menuBar, const QString& title) {
  for (QAction* const action : menuBar.actions())
    if (action->menu() && action->iconText() == title) return action->menu();  // without the mnemonic's &
  return nullptr;
}

void bringToFront(QWidget& window) {
  window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
  window.raise();
  window.activateWindow();
}

}  // namespace

ProjectViewModel::Ports VarkoonApp::systemPorts(const Settings& settings) {
  return {.audioDevice = loaded_sdl_audio::makeDevice(),
          .mainLoop = std::make_unique<QtMainLoop>(),
          .dialogs = std::make_unique<QtDialogs>(settings),
          .clipboard = std::make_unique<QtClipboard>(),
          .midiInput = loaded_midi::makeInput()};
}

VarkoonApp::VarkoonApp(ProjectViewModel::Ports ports, Settings& settings,
                       std::optional<std::filesystem::path> autosaveURL)
    : vm_(std::make_unique<ProjectViewModel>(std::nullopt, std::move(autosaveURL),
                                             withSettings(std::move(ports), settings))),
      exports_(std::make_unique<ExportController>(*vm_, std::make_unique<QtExportDialogs>(),
                                                  std::make_unique<QtMainLoop>())),
      imports_(std::make_unique<MidiImport>(*vm_, std::make_unique<QtMidiImportDialogs>(), std::make_unique<QtMainLoop>())),
      gameBoyImports_(std::make_unique<UgeImport>(*vm_, std::make_unique<QtUgeImportDialogs>())),
      window_(std::make_unique<QMainWindow>()) {
  window_->setWindowTitle("Varkoon");
  content_ = new MainView(*vm_);  // owned by the window from the next line on
  window_->setCentralWidget(content_);
  commands_ = new VarkoonCommands(*vm_, *window_->menuBar(), *window_);  // a child of the window
  commands_->noteCommands().setPasteTarget([this] { return content_->pianoRoll()->canvas()->pointerTick(); });
  new LiveInputCommands(*vm_, *menuTitled(*window_->menuBar(), "Edit"), *menuTitled(*window_->menuBar(), "Playback"),
                        commands_->actions().previewNotes, *window_);  // a child of the window
  new KeyboardFilter(*vm_, *window_);  // likewise
  exportCommands_ = new ExportCommands(*exports_, *window_->menuBar(), *commands_->actions().exportWAV, *window_);
  importCommands_ = new ImportCommands(*imports_, *gameBoyImports_, *window_->menuBar(), *exportCommands_->exportUge(), *window_);
  songCommands_ = new SongCommands(*vm_, *window_->menuBar(), commands_->playbackMenu(), *window_);
  content_->strip()->canvas()->setContextMenuRequest([this](QPoint at) { songCommands_->showContextMenu(at); });
  new FirstShow(*content_, [this] { delegate_.setViewModel(*vm_); });  // a child of the content
  // What the first paint does not need comes after it: the icon (every size
  // decoded for the window system), the sound device and the MIDI system.
  whenFirstPainted(*window_, [this] {
    QTimer::singleShot(0, window_.get(), [this] {
      window_->setWindowIcon(applicationIcon());
      vm_->startAudio();
      vm_->midi().start();
    });
  });
  recentDocuments_ = new RecentDocumentsMenu(*vm_, *commands_->actions().open, settings);
  help_ = new HelpMenu(*window_->menuBar(), *window_);
  window_->resize(defaultContentSize + QSize(0, window_->menuBar()->sizeHint().height()));
  new WindowPlacement(*window_, settings);  // a child of the window
  new QuitGuard(*window_, *exports_);  // a child of the window
  handOver_ = new HandOver([this](const HandOver::URLs& urls) { deliverFromOutside(urls); }, window_.get());
}

VarkoonApp::~VarkoonApp() = default;

void VarkoonApp::show() { window_->show(); }

void VarkoonApp::openFromOutside(const std::vector<std::filesystem::path>& urls) { handOver_->request(urls); }

// The window first, then the document: a question or an alert it causes
// opens above it.
void VarkoonApp::deliverFromOutside(const std::vector<std::filesystem::path>& urls) {
  if (window_->isVisible()) bringToFront(*window_);
  delegate_.openURLs(urls);
  QMessageBox* const alert = content_->alert().box();
  if (window_->isVisible() && alert && alert->isVisible()) bringToFront(*alert);
}

}  // namespace varkoon
