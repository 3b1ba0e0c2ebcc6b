/*
 * Keeps string settings in a map that is filled from the INI file once, in the constructor, and
 * answers lookups from memory. A change updates the map first, then writes all of it out again as
 * text built here rather than by QSettings. Entries that reading skipped are therefore gone from
 * the file after the next change.
 */
#include "app/adapters/SettingsFile.hpp"

#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <system_error>

#include "files/AtomicWrite.hpp"

namespace varkoon {
namespace {

// Settings are a few lines; anything larger is not ours.
constexpr std::uintmax_t largestFile = 1 << 20;

// One group at most, letters and digits only: "window/width" and "width" pass, "a/b/c" and "my
// key" do not.
bool isKey(const QString& key) {
  static const QRegularExpression pattern("^([A-Za-z0-9]+/)?[A-Za-z0-9]+$");
  return pattern.match(key).hasMatch();
}

// A quoted INI string as QSettings reads it back: always one string, never
// a list, whatever commas, semicolons or quotes the text holds.
std::string iniString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: out += c;
    }
  }
  return out + "\"";
}

// "window/width" gives {"window", "width"} and "width" gives {"General", "width"}. The views point
// into `key`, which must outlive them.
std::pair<std::string_view, std::string_view> splitKey(std::string_view key) {
  const auto slash = key.find('/');
  if (slash == std::string_view::npos) return {"General", key};
  return {key.substr(0, slash), key.substr(slash + 1)};
}

}  // namespace

std::filesystem::path SettingsFile::userPath() {
  const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  return std::filesystem::path(QFile::encodeName(config).toStdString()) / "Varkoon" / "Varkoon.conf";
}

SettingsFile::SettingsFile(std::filesystem::path path) : path_(std::move(path)) { read(); }

void SettingsFile::read() {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path_, error)) return;
  if (std::filesystem::file_size(path_, error) > largestFile || error) return;
  const QSettings file(QFile::decodeName(path_.c_str()), QSettings::IniFormat);
  if (file.status() != QSettings::NoError) return;
  for (const QString& key : file.allKeys()) {
    // QSettings reads an unquoted value with commas as a string list, which the type check drops.
    const QVariant value = file.value(key);
    if (isKey(key) && value.typeId() == QMetaType::QString) values_[key.toStdString()] = value.toString().toStdString();
  }
}

std::optional<std::string> SettingsFile::value(std::string_view key) const {
  const auto found = values_.find(key);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

void SettingsFile::change(const Changes& changes) {
  for (const auto& [key, value] : changes) {
    // A change without a value removes the key, and removing one that is absent does nothing.
    if (value)
      values_[key] = *value;
    else
      values_.erase(key);
  }
  write();
}

// Grouped by section, "General" (the keys without a group) first.
void SettingsFile::write() const {
  // The section views point into the keys of `values_`, which stays unchanged while the text is
  // built. The keys "a" = 1 and "b/c" = 2 become [General] with a="1", a blank line, then [b] with
  // c="2".
  std::map<std::string_view, std::string> sections;
  for (const auto& [key, value] : values_) {
    const auto [section, name] = splitKey(key);
    sections[section] += std::string(name) + "=" + iniString(value) + "\n";
  }
  std::string text;
  if (const auto general = sections.find("General"); general != sections.end()) text = "[General]\n" + general->second;
  for (const auto& [section, lines] : sections) {
    if (section == "General") continue;
    text += (text.empty() ? "[" : "\n[") + std::string(section) + "]\n" + lines;
  }
  std::error_code ignored;
  std::filesystem::create_directories(path_.parent_path(), ignored);
  atomicWrite(path_, text);
}

}  // namespace varkoon
