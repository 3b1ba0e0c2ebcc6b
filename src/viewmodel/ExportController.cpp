/*
 * Takes a song from the export commands through the file dialogs to a written file. Audio goes
 * through start(), which hands the song to a background job and sets up two main-loop callbacks: a
 * repeating poll and a delayed one that opens the progress window. Whichever first sees the job
 * finished calls finish(), which clears the job state and reports the outcome. MIDI is written
 * directly within the call, without job or progress window.
 */
#include "viewmodel/ExportController.hpp"

#include <cmath>
#include <cstdio>

#include "audio/MidiExporter.hpp"
#include "audio/SongRenderer.hpp"
#include "audio/WAVExporter.hpp"
#include "viewmodel/ProjectViewModel.hpp"

namespace varkoon {
namespace {

std::string withExtension(const std::string& name, std::string_view extension) {
  return std::string(name).append(".").append(extension);
}

// The panel's file type unless the name asks for another format; two file
// types share ".wav", so only the type tells 24-bit from 16-bit. A name
// without a known extension gets the panel's.
ExportDialogs::Location resolved(ExportDialogs::Location location) {
  // Extensions are compared, not formats: "song.wav" chosen with either WAV type keeps that type,
  // whichever of the two fromPath names.
  const auto named = audio_format::fromPath(location.path);
  if (!named) {
    location.path += ".";
    location.path += audio_format::extension(location.format);
  } else if (audio_format::extension(*named) != audio_format::extension(location.format)) {
    location.format = *named;
  }
  return location;
}

// "1:05", or "0:04.5" under ten seconds.
std::string minutesAndSeconds(double seconds) {
  // Rounding to tenths comes before the split, so 9.96 s becomes 100 tenths and reads "0:10". From
  // ten seconds up the tenths are dropped: 65.9 s reads "1:05".
  const long long tenths = std::llround(seconds * 10);
  const long long whole = tenths / 10;
  char text[32];
  if (whole < 10)
    std::snprintf(text, sizeof text, "0:%02lld.%lld", whole, tenths % 10);
  else
    std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
  return text;
}

}  // namespace

ExportController::ExportController(ProjectViewModel& vm, std::unique_ptr<ExportDialogs> dialogs,
                                   std::unique_ptr<MainLoop> mainLoop)
    : vm_(vm), dialogs_(std::move(dialogs)), mainLoop_(std::move(mainLoop)) {}

ExportController::~ExportController() {
  // The window's cancel callback holds `this`, so the window must not outlast the controller.
  if (showingProgress_) dialogs_->hideProgress();
}

bool ExportController::refuseEmptySong() {
  if (vm_.project().hasNotes()) return false;
  vm_.setAlertMessage("Add a few notes before exporting.");
  return true;
}

// In the last export's folder, else beside the document.
std::string ExportController::proposedName(std::string_view extension) const {
  const std::string name = withExtension(vm_.documentName(), extension);
  if (lastFolder_) return (*lastFolder_ / name).string();
  if (const auto& document = vm_.fileURL()) return (document->parent_path() / name).string();
  return name;
}

void ExportController::exportWAV() {
  if (isExporting() || refuseEmptySong()) return;
  const auto url = dialogs_->chooseWavLocation(proposedName("wav"));
  if (!url) return;
  start(ExportSettings{}, *url);  // the defaults are the plain WAV
}

void ExportController::exportAudio() {
  if (isExporting() || refuseEmptySong()) return;
  auto settings = dialogs_->chooseSettings(last_, vm_.project().loop);
  if (!settings) return;
  const auto chosen =
      dialogs_->chooseAudioLocation(proposedName(audio_format::extension(settings->format)), settings->format);
  if (!chosen) return;
  const auto location = resolved(*chosen);
  settings->format = location.format;
  // Remembered only after both dialogs were confirmed, with the format the file name settled on;
  // backing out of either keeps the earlier settings.
  last_ = *settings;
  start(*settings, location.path);
}

void ExportController::exportMidi() {
  if (refuseEmptySong()) return;
  const auto url = dialogs_->chooseMidiLocation(proposedName("mid"));
  if (!url) return;
  if (const auto error = midi_exporter::exportMidi(vm_.project(), *url))
    return vm_.setAlertMessage("Export failed: " + error->description());
  lastFolder_ = url->parent_path();
  dialogs_->reportFinished("Exported " + url->filename().string());
}

void ExportController::start(ExportSettings settings, std::filesystem::path to) {
  // Copied before `to` is moved into the job below; finish() needs the path for the folder and the
  // message.
  writing_ = to;
  writingSeconds_ = static_cast<double>(renderPlan(vm_.project(), settings).frames) / wav_exporter::sampleRate;
  job_ = std::make_unique<BackgroundExport>(vm_.project(), settings, std::move(to));
  pollTimer_ = mainLoop_->startRepeatingTimer(pollInterval, [this] { poll(); });
  progressTask_ = mainLoop_->scheduleTask(progressDelay, [this] {
    // The job may have ended since the last poll; finishing here avoids opening a window just to
    // close it.
    if (job_->finished()) return finish();
    showingProgress_ = true;
    dialogs_->showProgress(writing_.filename().string(), [this] {
      // finish() drops the job before it hides the window, so a late cancel can find none.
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
  // Both callbacks dereference job_, so their handles are released together with it. The result
  // has to be read first.
  job_.reset();
  pollTimer_.reset();
  progressTask_.reset();
  if (showingProgress_) dialogs_->hideProgress();
  showingProgress_ = false;
  if (!error) {
    lastFolder_ = writing_.parent_path();
    dialogs_->reportFinished("Exported " + writing_.filename().string() + " (" + minutesAndSeconds(writingSeconds_) +
                             ")");
  } else if (error->kind != ExportError::Kind::cancelled) {
    vm_.setAlertMessage("Export failed: " + error->description());
  }
}

}  // namespace varkoon
