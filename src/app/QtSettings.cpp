#include "app/QtSettings.hpp"

#include <QSettings>
#include <QStringList>
#include <cstdlib>
#include <map>
#include <system_error>

#include "model/AtomicWrite.hpp"

namespace varkoon {
namespace {

// Only the words this file is written with count; anything else is absent.
std::optional<bool> parsedFlag(const QVariant& value) {
  const QString text = value.toString();
  if (text == "true") return true;
  if (text == "false") return false;
  return std::nullopt;
}

std::map<std::string, bool> readFlags(const std::filesystem::path& file) {
  std::map<std::string, bool> flags;
  const QSettings settings(QString::fromStdString(file.string()), QSettings::IniFormat);
  if (settings.status() != QSettings::NoError) return flags;
  for (const QString& key : settings.childKeys())
    if (const auto flag = parsedFlag(settings.value(key))) flags[key.toStdString()] = *flag;
  return flags;
}

}  // namespace

std::optional<std::filesystem::path> QtSettings::userFile() {
  std::filesystem::path configHome;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
    configHome = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    configHome = std::filesystem::path(home) / ".config";
  } else {
    return std::nullopt;
  }
  return configHome / "Varkoon" / "Varkoon.conf";
}

QtSettings::QtSettings(std::optional<std::filesystem::path> file) : file_(std::move(file)) {}

std::optional<bool> QtSettings::flag(const std::string& key) const {
  if (!file_) return std::nullopt;
  const auto flags = readFlags(*file_);
  const auto found = flags.find(key);
  return found == flags.end() ? std::nullopt : std::optional<bool>(found->second);
}

// Rewrites the whole file with every flag it held that still reads.
void QtSettings::setFlag(const std::string& key, bool value) {
  if (!file_) return;
  auto flags = readFlags(*file_);
  flags[key] = value;
  std::string text = "[General]\n";
  for (const auto& [name, on] : flags) text += name + "=" + (on ? "true" : "false") + "\n";
  std::error_code ignored;  // a folder that cannot be made fails the write, which is dropped
  std::filesystem::create_directories(file_->parent_path(), ignored);
  (void)atomicWrite(*file_, text);
}

}  // namespace varkoon
