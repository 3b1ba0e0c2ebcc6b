/*
 * Takes an export from a menu command to a finished file: each command asks its questions on the
 * main thread and stops at the first refusal or closed dialog, then start() hands a job that owns
 * its song to a BackgroundExport. The repeating timer and the delayed progress task both look at
 * that job, and whichever sees it finished calls finish(). A non-null job_ marks an export as
 * running; endJob(), which clears it along with the timers and the display, is shared by finish()
 * and confirmQuit().
 */
#include "viewmodel/documents/ExportController.hpp"

#include <cmath>
#include <cstdio>
#include <system_error>

#include "export/AudioExporter.hpp"
#include "export/MidiExporter.hpp"
#include "export/SongRenderer.hpp"
#include "export/UgeExporter.hpp"
#include "export/WAVExporter.hpp"
#include "viewmodel/ProjectViewModel.hpp"

namespace varkoon {
namespace {

// The panel's file type unless the name asks for another format; two file
// types share ".wav", so only the type tells 24-bit from 16-bit. A name
// without a known extension gets the panel's.
ExportDialogs::Location resolved(ExportDialogs::Location location) {
  // The extension is appended, not replaced, so a dot inside the name survives: "take.v2", with no
  // known extension, becomes "take.v2.wav" for a WAV format.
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
  // Rounds before choosing the form, so 9.96 s counts as 100 tenths and reads "0:10", not
  // "0:10.0". From ten seconds on the tenths are dropped: 65.9 s gives 659, then 65, then "1:05".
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
  // A running export is stopped by the members' own destruction, in reverse order of declaration:
  // both timer handles go first, then job_, which cancels and waits, and only later the loop and
  // the dialogs.
  if (showingProgress_) dialogs_->hideProgress();
}

// In the last export's folder, else beside the document.
std::string ExportController::proposedName(std::string_view extension) const {
  const std::string name = vm_.proposedFileName(extension);
  if (lastFolder_) return (*lastFolder_ / name).string();
  if (const auto& document = vm_.fileURL()) return (document->parent_path() / name).string();
  return name;
}

// The panel asks about the one file it names; stems are other files, and
// are asked about here, all at once.
bool ExportController::confirmStems(const std::vector<std::filesystem::path>& outputs) {
  std::vector<std::filesystem::path> existing;
  for (const auto& path : outputs) {
    std::error_code error;
    // Links are not followed, and a path that cannot be examined does not report not_found, so a
    // dangling link or an unreadable folder still leads to the question.
    if (std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found)
      existing.push_back(path);
  }
  return existing.empty() || dialogs_->confirmReplacing(existing);
}

void ExportController::exportWAV() {
  if (isExporting() || vm_.refuseEmptyExport()) return;
  const auto url = dialogs_->chooseWavLocation(proposedName("wav"));
  if (!url || vm_.refuseExportOverDocument({&*url, 1})) return;
  startAudio(ExportSettings{}, *url);  // the defaults are the plain WAV
}

void ExportController::exportAudio() {
  if (isExporting() || vm_.refuseEmptyExport()) return;
  auto settings = dialogs_->chooseSettings(last_, loopPointsText(vm_.project()));
  if (!settings) return;
  const auto chosen = dialogs_->chooseAudioLocation(proposedName(audio_format::extension(settings->format)),
                                                    settings->format, settings->stems);
  if (!chosen) return;
  const auto location = resolved(*chosen);
  settings->format = location.format;
  // Kept before the checks below, so an export stopped there still leaves its settings, with the
  // format the file name settled on, for the next dialog.
  last_ = *settings;
  const auto outputs = audio_exporter::outputPaths(vm_.project(), *settings, location.path);
  if (vm_.refuseExportOverDocument(outputs)) return;
  if (settings->stems && !confirmStems(outputs)) return;
  startAudio(*settings, location.path);
}

void ExportController::exportMidi() {
  if (isExporting() || vm_.refuseEmptyExport()) return;
  const auto url = dialogs_->chooseMidiLocation(proposedName("mid"));
  if (!url || vm_.refuseExportOverDocument({&*url, 1})) return;
  start([song = vm_.project(), to = *url](const ExportProgress& progress) {
    return midi_exporter::exportMidi(song, to, progress);
  }, *url, "");
}

void ExportController::exportUge() {
  if (isExporting() || vm_.refuseEmptyExport()) return;
  // Planned before the file panel opens, so a song that cannot be converted is turned away before
  // a file is chosen.
  auto planned = uge::planSong(vm_.project(), vm_.documentName(), uge::gbStudioRate);
  if (!planned) return vm_.setAlertMessage("Export failed: " + planned.error());
  const auto url = dialogs_->chooseUgeLocation(proposedName("uge"));
  if (!url || vm_.refuseExportOverDocument({&*url, 1})) return;
  if (!dialogs_->confirmUgeReport(uge::reportText(planned.value().report))) return;
  // Moves the song out of the plan, so the report has to be read before this.
  start([song = std::move(planned).value().song, to = *url](const ExportProgress& progress) {
    return uge::writeSong(song, to, progress);
  }, *url, "");
}

void ExportController::startAudio(ExportSettings settings, std::filesystem::path to) {
  const double seconds = static_cast<double>(renderPlan(vm_.project(), settings).frames) / wav_exporter::sampleRate;
  // The note starts with a space because finish() joins it straight to the file name: "Exported
  // song.wav (1:05)".
  start([song = vm_.project(), settings, to](const ExportProgress& progress) {
    return audio_exporter::exportAudio(song, settings, to, progress);
  }, to, " (" + minutesAndSeconds(seconds) + ")");
}

void ExportController::start(BackgroundExport::Job job, std::filesystem::path to, std::string finishedNote) {
  writing_ = std::move(to);
  finishedNote_ = std::move(finishedNote);
  job_ = std::make_unique<BackgroundExport>(std::move(job));
  // Both callbacks use job_ without a null test, so neither may run once endJob() has reset it;
  // their handles are dropped there too.
  pollTimer_ = mainLoop_->startRepeatingTimer(pollInterval, [this] { poll(); });
  progressTask_ = mainLoop_->scheduleTask(progressDelay, [this] {
    // A job that ended since the last poll is finished here, so the display does not flash up for
    // an export already done.
    if (job_->finished()) return finish();
    showingProgress_ = true;
    dialogs_->showProgress(writing_.filename().string(), [this] {
      // Only raises the flag: the display stays until a later poll finds the thread finished.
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
  // A copy, since result() refers into the job that endJob() destroys. Ending the job first also
  // means isExporting() is already false when the report or alert goes out.
  const auto error = job_->result();
  endJob();
  if (!error) {
    lastFolder_ = writing_.parent_path();
    dialogs_->reportFinished("Exported " + writing_.filename().string() + finishedNote_);
  } else if (error->kind != ExportError::Kind::cancelled) {
    vm_.setAlertMessage("Export failed: " + error->description());
  }
}

void ExportController::endJob() {
  job_.reset();
  pollTimer_.reset();
  progressTask_.reset();
  if (showingProgress_) dialogs_->hideProgress();
  showingProgress_ = false;
}

}  // namespace varkoon
