#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "import/ImportedSong.hpp"
#include "viewmodel/MidiImportDialogs.hpp"

namespace varkoon {

class ProjectViewModel;

// File ▸ Import MIDI…: a file, then the import window, then a new untitled
// song made of the file's notes, the current one kept or saved as for New.
// Until the window is confirmed nothing changes; a file that cannot be
// imported gets the view model's alert. Main thread only.
class MidiImport {
 public:
  MidiImport(ProjectViewModel& vm, std::unique_ptr<MidiImportDialogs> dialogs);

  void importMidi();
  void importMidi(const std::filesystem::path& file);

  // The window's wording of a source, and of the song a choice makes.
  static std::string describe(const midi_import::Source& source);
  static ImportPreview preview(const midi_import::ImportPlan& plan, const midi_import::ImportSettings& settings);

 private:
  ProjectViewModel& vm_;
  std::unique_ptr<MidiImportDialogs> dialogs_;
};

}  // namespace varkoon
