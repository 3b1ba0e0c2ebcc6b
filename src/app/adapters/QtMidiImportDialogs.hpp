#pragma once
#include "viewmodel/MidiImportDialogs.hpp"

namespace varkoon {

// File ▸ Import MIDI… in Qt: an open panel for MIDI files, then the import
// window, one row per channel (source, octave shift, what lands where) and
// the pattern length and priority below, redrawn from the preview on each
// change. Main thread only.
class QtMidiImportDialogs final : public MidiImportDialogs {
 public:
  std::optional<std::filesystem::path> chooseMidiFile() override;
  std::optional<midi_import::ImportSettings> chooseSettings(const std::vector<std::string>& sources,
                                                            const midi_import::ImportSettings& proposed,
                                                            const Preview& preview) override;
};

}  // namespace varkoon
