#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "export/ExportSettings.hpp"
#include "viewmodel/documents/BackgroundExport.hpp"
#include "viewmodel/ports/ExportDialogs.hpp"
#include "viewmodel/ports/MainLoop.hpp"

namespace varkoon {

class ProjectViewModel;

// File → Export WAV…, Export…, Export MIDI… and Export for Game Boy (.uge)….
// Export WAV… is one pass of
// 16-bit WAV without the settings dialog. An audio export asks for its settings and
// a file, a MIDI export for a file, a Game Boy export for a file and then
// shows what the song keeps; each then runs off the main thread on a copy of the song taken as it
// starts, so editing goes on meanwhile and does not change what is written.
// Once it has taken 200 ms a progress display appears from which it can be
// cancelled; a finished one is reported briefly (file name and length)
// without an alert. Failures reach the user through the view model's alert;
// a cancel or failure leaves no file behind. The panels open in the folder
// of the last export. Main thread only.
class ExportController {
 public:
  static constexpr double progressDelay = 0.2;
  static constexpr double pollInterval = 1.0 / 30;

  ExportController(ProjectViewModel& vm, std::unique_ptr<ExportDialogs> dialogs, std::unique_ptr<MainLoop> mainLoop);
  ~ExportController();  // cancels an export still running
  ExportController(const ExportController&) = delete;
  ExportController& operator=(const ExportController&) = delete;

  // Does nothing while an export runs.
  void exportWAV();
  void exportAudio();
  void exportMidi();
  void exportUge();

  bool isExporting() const { return job_ != nullptr; }
  // Before quitting: true when nothing runs, or the user chose to cancel the
  // running export, which then has stopped and left no file. False: the
  // export goes on and the editor stays.
  bool confirmQuit();

 private:
  bool confirmStems(const std::vector<std::filesystem::path>& outputs);
  std::string proposedName(std::string_view extension) const;
  void startAudio(ExportSettings settings, std::filesystem::path to);
  // `finishedNote` follows the file name in the report of a finished export.
  void start(BackgroundExport::Job job, std::filesystem::path to, std::string finishedNote);
  void poll();
  void finish();
  void endJob();

  ProjectViewModel& vm_;
  std::unique_ptr<ExportDialogs> dialogs_;
  std::unique_ptr<MainLoop> mainLoop_;
  ExportSettings last_;  // what the window proposes next time
  std::optional<std::filesystem::path> lastFolder_;
  std::filesystem::path writing_;  // the running export's file
  std::string finishedNote_;
  std::unique_ptr<BackgroundExport> job_;
  std::unique_ptr<MainLoop::Handle> pollTimer_;
  std::unique_ptr<MainLoop::Handle> progressTask_;
  bool showingProgress_ = false;
};

}  // namespace varkoon
