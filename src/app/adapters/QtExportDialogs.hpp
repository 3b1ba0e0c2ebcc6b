#pragma once
#include <QPointer>
#include <QProgressDialog>

#include "viewmodel/ExportDialogs.hpp"

namespace varkoon {

// The export window in Qt: a settings dialog (mode, loops and fade, stems),
// a QFileDialog with one file type per format, and a QProgressDialog that
// leaves the editor usable (not modal). Main thread only.
class QtExportDialogs final : public ExportDialogs {
 public:
  QtExportDialogs();
  ~QtExportDialogs() override;

  std::optional<ExportSettings> chooseSettings(const ExportSettings& proposed, const std::string& loopPoints) override;
  std::optional<Location> chooseAudioLocation(const std::string& proposedName, AudioFormat proposed,
                                              bool stems) override;
  bool confirmReplacing(const std::vector<std::filesystem::path>& existing) override;
  std::optional<std::filesystem::path> chooseMidiLocation(const std::string& proposedName) override;
  bool confirmCancelToQuit() override;
  void showProgress(std::function<void()> cancel) override;
  void setProgress(double done) override;
  void hideProgress() override;

 private:
  // Parented to the window, which may delete it first when the editor quits.
  QPointer<QProgressDialog> progress_;
};

}  // namespace varkoon
