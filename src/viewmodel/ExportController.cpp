#include "viewmodel/ExportController.hpp"

#include <system_error>

#include "export/AudioExporter.hpp"
#include "export/MidiExporter.hpp"
#include "export/SongRenderer.hpp"
#include "viewmodel/ProjectViewModel.hpp"

namespace varkoon {
namespace {

// The panel's file type unless the name asks for another format; two file
// types share ".wav", so only the type tells 24-bit from 16-bit.
std::optional<AudioFormat> formatFor(const ExportDialogs::Location& location) {
  const auto named = audio_format::fromPath(location.path);
  if (!named) return std::nullopt;
  return audio_format::extension(*named) == audio_format::extension(location.format) ? location.format : *named;
}

}  // namespace

ExportController::ExportController(ProjectViewModel& vm, std::unique_ptr<ExportDialogs> dialogs,
                                   std::unique_ptr<MainLoop> mainLoop)
    : vm_(vm), dialogs_(std::move(dialogs)), mainLoop_(std::move(mainLoop)) {}

ExportController::~ExportController() {
  if (showingProgress_) dialogs_->hideProgress();
}

// The panel asks about the one file it names; stems are other files, and
// are asked about here, all at once.
bool ExportController::confirmStems(const std::vector<std::filesystem::path>& outputs) {
  std::vector<std::filesystem::path> existing;
  for (const auto& path : outputs) {
    std::error_code error;
    if (std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found)
      existing.push_back(path);
  }
  return existing.empty() || dialogs_->confirmReplacing(existing);
}

void ExportController::exportAudio() {
  if (isExporting() || vm_.refuseEmptyExport()) return;
  auto settings = dialogs_->chooseSettings(last_, loopPointsText(vm_.project()));
  if (!settings) return;
  const auto location = dialogs_->chooseAudioLocation(
      vm_.proposedFileName(audio_format::extension(settings->format)), settings->format, settings->stems);
  if (!location) return;
  const auto format = formatFor(*location);
  if (!format) {
    vm_.setAlertMessage("Export failed: the file name does not end in a supported extension (" +
                        audio_format::supportedExtensions() + ").");
    return;
  }
  settings->format = *format;
  last_ = *settings;
  const auto outputs = audio_exporter::outputPaths(vm_.project(), *settings, location->path);
  if (vm_.refuseExportOverDocument(outputs)) return;
  if (settings->stems && !confirmStems(outputs)) return;
  start(*settings, location->path);
}

void ExportController::exportMidi() {
  if (vm_.refuseEmptyExport()) return;
  const auto url = dialogs_->chooseMidiLocation(vm_.proposedFileName("mid"));
  if (!url || vm_.refuseExportOverDocument({&*url, 1})) return;
  if (const auto error = midi_exporter::exportMidi(vm_.project(), *url))
    vm_.setAlertMessage("Export failed: " + error->description());
}

void ExportController::start(ExportSettings settings, std::filesystem::path to) {
  job_ = std::make_unique<BackgroundExport>(vm_.project(), settings, std::move(to));
  pollTimer_ = mainLoop_->startRepeatingTimer(pollInterval, [this] { poll(); });
  progressTask_ = mainLoop_->scheduleTask(progressDelay, [this] {
    if (job_->finished()) return finish();
    showingProgress_ = true;
    dialogs_->showProgress([this] {
      if (job_) job_->cancel();
    });
    dialogs_->setProgress(job_->progress());
  });
}

void ExportController::poll() {
  if (!job_->finished()) {
    if (showingProgress_) dialogs_->setProgress(job_->progress());
    return;
  }
  finish();
}

bool ExportController::confirmQuit() {
  if (!isExporting()) return true;
  if (!dialogs_->confirmCancelToQuit()) return false;
  if (!job_) return true;  // it finished while the question was open
  job_->cancel();
  endJob();  // waits for the export thread, which stops at its next block
  return true;
}

void ExportController::finish() {
  const auto error = job_->result();
  endJob();
  if (error && error->kind != ExportError::Kind::cancelled)
    vm_.setAlertMessage("Export failed: " + error->description());
}

void ExportController::endJob() {
  job_.reset();
  pollTimer_.reset();
  progressTask_.reset();
  if (showingProgress_) dialogs_->hideProgress();
  showingProgress_ = false;
}

}  // namespace varkoon
