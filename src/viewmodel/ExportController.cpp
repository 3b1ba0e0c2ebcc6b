#include "viewmodel/ExportController.hpp"

#include "audio/MidiExporter.hpp"
#include "audio/SongRenderer.hpp"
#include "viewmodel/ProjectViewModel.hpp"

namespace varkoon {
namespace {

std::string withExtension(const std::string& name, std::string_view extension) {
  return std::string(name).append(".").append(extension);
}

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

bool ExportController::refuseEmptySong() {
  if (vm_.project().hasNotes()) return false;
  vm_.setAlertMessage("Add a few notes before exporting.");
  return true;
}

void ExportController::exportAudio() {
  if (isExporting() || refuseEmptySong()) return;
  auto settings = dialogs_->chooseSettings(last_, loopPointsText(vm_.project()));
  if (!settings) return;
  const auto location =
      dialogs_->chooseAudioLocation(withExtension(vm_.documentName(), audio_format::extension(settings->format)),
                                    settings->format);
  if (!location) return;
  const auto format = formatFor(*location);
  if (!format) {
    vm_.setAlertMessage("Export failed: the file name does not end in a supported extension (" +
                        audio_format::supportedExtensions() + ").");
    return;
  }
  settings->format = *format;
  last_ = *settings;
  start(*settings, location->path);
}

void ExportController::exportMidi() {
  if (refuseEmptySong()) return;
  const auto url = dialogs_->chooseMidiLocation(withExtension(vm_.documentName(), "mid"));
  if (!url) return;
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

void ExportController::finish() {
  const auto error = job_->result();
  job_.reset();
  pollTimer_.reset();
  progressTask_.reset();
  if (showingProgress_) dialogs_->hideProgress();
  showingProgress_ = false;
  if (error && error->kind != ExportError::Kind::cancelled)
    vm_.setAlertMessage("Export failed: " + error->description());
}

}  // namespace varkoon
