#pragma once
#include <filesystem>
#include <map>
#include <string>

#include "viewmodel/ports/Settings.hpp"

namespace varkoon {

// The settings in one file in QSettings' INI format, the file
// QSettings("Varkoon", "Varkoon") would use. Read once; every change
// rewrites the whole file through the atomic write. A file that cannot be
// read, is not INI, or holds values of the wrong kind counts as empty (or
// loses just those values), and is replaced by the next change.
class SettingsFile final : public Settings {
 public:
  // $XDG_CONFIG_HOME/Varkoon/Varkoon.conf, with ~/.config when unset.
  static std::filesystem::path userPath();

  explicit SettingsFile(std::filesystem::path path);

  std::optional<std::string> value(std::string_view key) const override;
  void change(const Changes& changes) override;

  const std::filesystem::path& path() const { return path_; }

 private:
  void read();
  void write() const;

  std::filesystem::path path_;
  std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace varkoon
