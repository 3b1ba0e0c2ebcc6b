#include "app/instance/DisplayConnectionLoss.hpp"

#include <QCoreApplication>
#include <QThread>
#include <QtGlobal>

namespace varkoon {
namespace {

// Both of Qt 6.4's xcb messages before it exits begin so: the one of its
// event dispatcher and the one of its Xlib I/O error handler.
constexpr QLatin1StringView brokenConnection("The X11 connection broke");

// The active hook's callback, and whether it has run.
const std::function<void()>* onLossCallback = nullptr;
bool ran = false;
QtMessageHandler previousHandler = nullptr;

bool onMainThread() {
  const QCoreApplication* const application = QCoreApplication::instance();
  return application && QThread::currentThread() == application->thread();
}

void watch(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  // Anywhere but the main thread the callback would race the editor itself.
  if (type == QtWarningMsg && message.startsWith(brokenConnection) && onMainThread() && onLossCallback && !ran) {
    ran = true;
    (*onLossCallback)();
  }
  if (previousHandler) previousHandler(type, context, message);
}

}  // namespace

DisplayConnectionLoss::DisplayConnectionLoss(std::function<void()> onLoss) : onLoss_(std::move(onLoss)) {
  if (onLossCallback) return;
  onLossCallback = &onLoss_;
  ran = false;
  previousHandler = qInstallMessageHandler(watch);
}

DisplayConnectionLoss::~DisplayConnectionLoss() {
  if (!active()) return;
  qInstallMessageHandler(previousHandler);
  onLossCallback = nullptr;
}

bool DisplayConnectionLoss::active() const { return onLossCallback == &onLoss_; }

}  // namespace varkoon
