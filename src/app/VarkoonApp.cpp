#include "app/VarkoonApp.hpp"

#include <QEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>
#include <functional>

#include "app/NoteCommands.hpp"
#include "app/QtClipboard.hpp"
#include "app/QtDialogs.hpp"
#include "app/QtMainLoop.hpp"
#include "app/VarkoonCommands.hpp"
#include "audio/SdlAudioDevice.hpp"
#include "ui/pianoroll/MainView.hpp"
#include "ui/pianoroll/PianoRollCanvas.hpp"
#include "ui/pianoroll/PianoRollView.hpp"

namespace varkoon {
namespace {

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

}  // namespace

ProjectViewModel::Ports VarkoonApp::systemPorts() {
  return {makeSdlAudioDevice(), std::make_unique<QtMainLoop>(), std::make_unique<QtDialogs>(),
          std::make_unique<QtClipboard>()};
}

VarkoonApp::VarkoonApp(ProjectViewModel::Ports ports, std::optional<std::filesystem::path> autosaveURL)
    : vm_(std::make_unique<ProjectViewModel>(std::nullopt, std::move(autosaveURL), std::move(ports))),
      window_(std::make_unique<QMainWindow>()) {
  window_->setWindowTitle("Varkoon");
  content_ = new MainView(*vm_);  // owned by the window from the next line on
  window_->setCentralWidget(content_);
  commands_ = new VarkoonCommands(*vm_, *window_->menuBar(), *window_);  // a child of the window
  commands_->noteCommands().setPasteTarget([this] { return content_->pianoRoll()->canvas()->pointerTick(); });
  new FirstShow(*content_, [this] { delegate_.setViewModel(*vm_); });  // a child of the content
  window_->resize(defaultContentSize + QSize(0, window_->menuBar()->sizeHint().height()));
}

VarkoonApp::~VarkoonApp() = default;

void VarkoonApp::show() { window_->show(); }

void VarkoonApp::openFromOutside(const std::vector<std::filesystem::path>& urls) {
  delegate_.openURLs(urls);
  if (!window_->isVisible()) return;
  window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
  window_->raise();
  window_->activateWindow();
}

}  // namespace varkoon
