/*
 * Passes documents that arrive from outside to the view model, or keeps the latest one until
 * setViewModel() supplies it, and flushes the autosave when Qt announces a quit or a logout.
 */
#include "app/AppDelegate.hpp"

#include <QGuiApplication>
#include <QSessionManager>

#include "viewmodel/ProjectViewModel.hpp"

namespace varkoon {

AppDelegate::AppDelegate(QObject* parent) : QObject(parent) {
  connect(qApp, &QCoreApplication::aboutToQuit, this, &AppDelegate::willTerminate);
  // A logout may end the process without a regular quit.
  connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { willTerminate(); });
}

void AppDelegate::setViewModel(ProjectViewModel& vm) {
  viewModel_ = &vm;
  // std::exchange empties pending_ before the open, so a second setViewModel() call does not open
  // the same document again.
  if (const auto url = std::exchange(pending_, std::nullopt)) viewModel_->openAfterAsking(*url);
}

void AppDelegate::openURLs(const std::vector<std::filesystem::path>& urls) {
  if (urls.empty()) return;
  if (viewModel_)
    viewModel_->openAfterAsking(urls.front());
  else
    pending_ = urls.front();
}

// May run twice in one exit, on the session's commit request and again on aboutToQuit, and also
// before there is a view model.
void AppDelegate::willTerminate() {
  if (viewModel_) viewModel_->flushAutosave();
}

}  // namespace varkoon
