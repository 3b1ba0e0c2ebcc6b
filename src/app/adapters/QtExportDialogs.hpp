#pragma once
#include <QPointer>
#include <QProgressDialog>

#include "viewmodel/ports/ExportDialogs.hpp"

namespace varkoon {

// The export window in Qt: a settings dialog (mode, loops and fade, stems),
// a QFileDialog with one file type per format, and a QProgressDialog that
// leaves the editor usable (not modal); a finished export is said in the
// transport bar's status line, which takes no room from the piano roll. Main
// thread only.
class QtExportDialogs final : public ExportDialogs {
 public:
  QtExportDialogs();
  ~QtExportDialogs() override;

  std::optional<ExportSettings> chooseSettings(const ExportSettings& proposed, const std::string& loopPoints) override;
  std::optional<Location> chooseAudioLocation(const std::string& proposedName, AudioFormat proposed,
                                              bool stems) override;
  bool confirmReplacing(const std::vector<std::filesystem::path>& existing) override;
  std::optional<std::filesystem::path> chooseMidiLocation(const std::string& proposedName) override;
  std::optional<std::filesystem::path> chooseUgeLocation(const std::string& proposedName) override;
  bool confirmUgeReport(const std::string& report) override;
  bool confirmCancelToQuit() override;
  std::optional<std::filesystem::path> chooseWavLocation(const std::string& proposedName) override;
  void showProgress(const std::string& fileName, std::function<void()> cancel) override;
  void setProgress(double done) override;
  void hideProgress() override;
  // In the editor's status line, for a few seconds.
  void reportFinished(const std::string& message) override;

  static constexpr int reportMilliseconds = 5000;

 private:
  // Parented to the window, which may delete it first when the editor quits.
  QPointer<QProgressDialog> progress_;
};

}  // namespace varkoon
