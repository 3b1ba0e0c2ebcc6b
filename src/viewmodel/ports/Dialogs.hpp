#pragma once
#include <array>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace varkoon {

enum class DiscardChoice { save, discard, cancel };

// What a save panel is for; it decides the one file type the panel offers.
enum class SaveType { project, wav };

struct FileFilter {
  std::string_view name;     // "Varkoon project"
  std::string_view pattern;  // "*.varkoon"
};

namespace dialogs {
// The discard alert's buttons, in this order; the first is the default.
inline constexpr std::array<std::string_view, 3> discardButtons{"Save", "Discard", "Cancel"};

// The open panel lists project documents first, then plain JSON, and lets any
// other file be chosen too.
inline constexpr std::array<FileFilter, 3> openFilters{{
    {"Varkoon project", "*.varkoon"},
    {"JSON", "*.json"},
    {"All files", "*"},
}};

constexpr FileFilter saveFilter(SaveType type) {
  return type == SaveType::project ? FileFilter{"Varkoon project", "*.varkoon"}
                                   : FileFilter{"WAV audio", "*.wav"};
}
}  // namespace dialogs

// The modal questions the view model asks the user. Each call waits for the
// answer; closing a dialog any other way than by its buttons is a cancel.
class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // The three-button alert of dialogs::discardButtons.
  virtual DiscardChoice askToSaveChanges(const std::string& message,
                                         const std::string& informativeText) = 0;
  // One existing file, never a folder.
  virtual std::optional<std::filesystem::path> chooseFileToOpen(std::span<const FileFilter> filters) = 0;
  // A warning with a button that carries out `action` (the default) and
  // Cancel; true only for the action.
  virtual bool confirm(const std::string& message, const std::string& informativeText,
                       const std::string& action) = 0;
  // Offers only dialogs::saveFilter(type).
  virtual std::optional<std::filesystem::path> chooseSaveLocation(const std::string& proposedName,
                                                                  SaveType type) = 0;
  // A line of text, offered with `initial`; none when cancelled.
  virtual std::optional<std::string> askForText(const std::string& title, const std::string& label,
                                                const std::string& initial) = 0;
};

}  // namespace varkoon
