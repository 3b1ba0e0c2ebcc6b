#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "import/ImportedSong.hpp"
#include "viewmodel/ports/MainLoop.hpp"
#include "viewmodel/ports/MidiImportDialogs.hpp"

namespace varkoon {

class ProjectViewModel;

// File ▸ Import MIDI…: a file, then the import window, then a new untitled
// song made of the file's notes, the current one kept or saved as for New.
// Until the window is confirmed nothing changes; a file that cannot be
// imported gets the view model's alert. The window's preview is built again
// only once its settings have stopped changing for previewDelaySeconds, so
// that a spin box held down does not build a song per step. Main thread only.
class MidiImport {
 public:
  static constexpr double previewDelaySeconds = 0.2;

  MidiImport(ProjectViewModel& vm, std::unique_ptr<MidiImportDialogs> dialogs, std::unique_ptr<MainLoop> mainLoop);

  void importMidi();
  void importMidi(const std::filesystem::path& file);

  // The window's wording of a source, and of the song a choice makes.
  static std::string describe(const midi_import::Source& source);
  static ImportPreview preview(const midi_import::ImportPlan& plan, const midi_import::ImportSettings& settings);

 private:
  ProjectViewModel& vm_;
  std::unique_ptr<MidiImportDialogs> dialogs_;
  std::unique_ptr<MainLoop> mainLoop_;
  std::unique_ptr<MainLoop::Handle> pendingPreview_;
};

}  // namespace varkoon
