#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "viewmodel/Settings.hpp"

namespace varkoon {

// The settings as one QSettings (INI) file. Qt reads it, tolerating damage;
// writes go through the atomic write, so a crash never leaves half a file.
// Main thread only.
class QtSettings final : public Settings {
 public:
  // $XDG_CONFIG_HOME/Varkoon/Varkoon.conf, or ~/.config/...; none without either.
  static std::optional<std::filesystem::path> userFile();

  explicit QtSettings(std::optional<std::filesystem::path> file);

  std::optional<bool> flag(const std::string& key) const override;
  void setFlag(const std::string& key, bool value) override;

 private:
  std::optional<std::filesystem::path> file_;
};

}  // namespace varkoon
