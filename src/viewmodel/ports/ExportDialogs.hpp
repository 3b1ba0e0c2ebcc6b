#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "export/ExportSettings.hpp"

namespace varkoon {

// The export window's questions and its progress display, as the export
// controller needs them. Each question waits for the answer; the progress
// display does not, so the editor stays in use beside it.
class ExportDialogs {
 public:
  struct Location {
    std::filesystem::path path;
    AudioFormat format;  // of the file type the user picked in the panel
  };

  virtual ~ExportDialogs() = default;

  // Mode, loop count and fade, stems; nothing when cancelled. For a seamless
  // loop the dialog shows `loopPoints` (loopPointsText), or when that is
  // empty, as the song's loop is off, notes that it exports as one pass.
  virtual std::optional<ExportSettings> chooseSettings(const ExportSettings& proposed, const std::string& loopPoints) = 0;
  // The save panel, with one file type per format and `proposed` picked;
  // `proposedName` may start with the folder to open in. With `stems` the
  // chosen name only names the stems, so the panel does not ask about
  // replacing a file of that name.
  virtual std::optional<Location> chooseAudioLocation(const std::string& proposedName, AudioFormat proposed,
                                                      bool stems) = 0;
  // One question about all of `existing`, files an export would replace;
  // true to replace them.
  virtual bool confirmReplacing(const std::vector<std::filesystem::path>& existing) = 0;
  virtual std::optional<std::filesystem::path> chooseMidiLocation(const std::string& proposedName) = 0;
  virtual std::optional<std::filesystem::path> chooseUgeLocation(const std::string& proposedName) = 0;
  // What a Game Boy song keeps of the song, before it is written; true to
  // write it.
  virtual bool confirmUgeReport(const std::string& report) = 0;
  // A save panel offering only plain WAV.
  virtual std::optional<std::filesystem::path> chooseWavLocation(const std::string& proposedName) = 0;

  // Quitting while an export runs: true to cancel it and quit.
  virtual bool confirmCancelToQuit() = 0;

  // `cancel` runs when the user cancels the export from the display, which
  // names the file being written.
  virtual void showProgress(const std::string& fileName, std::function<void()> cancel) = 0;
  virtual void setProgress(double done) = 0;  // 0 to 1
  virtual void hideProgress() = 0;
  // A brief note in the window that does not wait for the user.
  virtual void reportFinished(const std::string& message) = 0;
};

}  // namespace varkoon
