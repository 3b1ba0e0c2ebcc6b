#pragma once
#include <QObject>
#include <filesystem>
#include <optional>
#include <vector>

namespace varkoon {

class ProjectViewModel;

// The application's events: documents opened from outside, quitting. Knows
// the view model only once the window content has been shown; a document
// that arrives before that waits and opens then, so a file given at launch
// is never lost. Every quit path (the window closing, Quit, SIGTERM, a
// session logout) ends in flushAutosave().
class AppDelegate final : public QObject {
 public:
  explicit AppDelegate(QObject* parent = nullptr);

  void setViewModel(ProjectViewModel& vm);
  bool hasViewModel() const { return viewModel_ != nullptr; }

  // Opens the first document of the list as Open does: a pending save is
  // written first, and unsaved work gets the discard question.
  void openURLs(const std::vector<std::filesystem::path>& urls);
  void willTerminate();

 private:
  ProjectViewModel* viewModel_ = nullptr;
  std::optional<std::filesystem::path> pending_;
};

}  // namespace varkoon
