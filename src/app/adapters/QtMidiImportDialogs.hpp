#pragma once
#include <functional>

#include "viewmodel/ports/MidiImportDialogs.hpp"

namespace varkoon {

// File ▸ Import MIDI… in Qt: an open panel for MIDI files, then the import
// window, one row per channel (source, octave shift, what lands where) and
// the pattern length and priority below, redrawn from each preview it is
// shown. Main thread only.
class QtMidiImportDialogs final : public MidiImportDialogs {
 public:
  std::optional<std::filesystem::path> chooseMidiFile() override;
  std::optional<midi_import::ImportSettings> chooseSettings(const std::vector<std::string>& sources,
                                                            const midi_import::ImportSettings& proposed,
                                                            const ImportPreview& preview,
                                                            const SettingsChanged& changed) override;
  void showPreview(const ImportPreview& preview) override;

 private:
  std::function<void(const ImportPreview&)> show_;  // into the open window; empty while none is
};

}  // namespace varkoon
