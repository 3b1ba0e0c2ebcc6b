/*
 * Turns a Game Boy song file into a new project through the view model; a failed read or
 * conversion ends in an alert, with the current song untouched.
 */
#include "viewmodel/documents/UgeImport.hpp"

#include "export/UgeExporter.hpp"
#include "import/UgeImport.hpp"
#include "import/UgeReader.hpp"
#include "viewmodel/ProjectViewModel.hpp"

namespace varkoon {

UgeImport::UgeImport(ProjectViewModel& vm, std::unique_ptr<UgeImportDialogs> dialogs)
    : vm_(vm), dialogs_(std::move(dialogs)) {}

void UgeImport::importUge() {
  if (const auto file = dialogs_->chooseUgeFile()) importUge(*file);
}

void UgeImport::importUge(const std::filesystem::path& file) {
  const auto song = uge::readSong(file);
  // A failed read is passed on as a failed import, so the one test below covers both.
  auto imported = song ? uge::importSong(song.value(), uge::gbStudioRate) : Result<uge::Imported>::failure(song.error());
  if (!imported) return vm_.setAlertMessage("Could not import that Game Boy song: " + imported.error());
  const auto report = uge::reportText(imported.value().report);
  // Refers into `imported`, which stays alive for the comparison after the call.
  const Project& project = imported.value().project;
  vm_.newProjectFrom(project);
  // Declining New's question keeps the old song, and there is nothing to say.
  if (vm_.project() == project) dialogs_->showReport(report);
}

}  // namespace varkoon
