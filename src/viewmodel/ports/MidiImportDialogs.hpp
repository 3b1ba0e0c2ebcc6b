#pragma once
#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "import/ImportPlan.hpp"

namespace varkoon {

// What the import window shows for a choice of settings, worded for it.
struct ImportPreview {
  struct Channel {
    std::string notes;      // "120 notes, C3–G5" or "nothing"
    std::string firstNote;  // "first note E4", after the octave shift; empty without notes
    std::string folded;     // "3 notes folded into range"; empty when none
    std::string overlapped; // "2 notes left out where notes overlap"; empty when none
    std::string effects;    // "3 arpeggios and 1 slide read back"; empty when none
    std::string leftOut;    // "12 notes left out after the song's end"; empty when none
  };
  std::array<Channel, 4> channels;
  std::string tempo;   // "Tempo 140", with what was limited or left out
  std::string layout;  // "5 slots, 3 patterns", and why the song ends where notes were left out
};

// The questions of File ▸ Import MIDI…. Each waits for the answer; closing a
// window any other way than by its buttons is a cancel.
class MidiImportDialogs {
 public:
  using SettingsChanged = std::function<void(const midi_import::ImportSettings&)>;
  virtual ~MidiImportDialogs() = default;

  virtual std::optional<std::filesystem::path> chooseMidiFile() = 0;
  // The import window: a source per channel (`sources` are the choices, each
  // with its note count and range), octave shifts, pattern length and
  // priority, starting from `proposed` and its `preview`; it calls `changed`
  // with the settings after each change.
  virtual std::optional<midi_import::ImportSettings> chooseSettings(const std::vector<std::string>& sources,
                                                                    const midi_import::ImportSettings& proposed,
                                                                    const ImportPreview& preview,
                                                                    const SettingsChanged& changed) = 0;
  // Shows a newer preview in the open import window.
  virtual void showPreview(const ImportPreview& preview) = 0;
};

}  // namespace varkoon
