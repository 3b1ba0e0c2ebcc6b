/*
 * Writes flags through one settings object and reads them back through a fresh one on the same
 * path, which shows that they reached the disk. Damaged, unreachable and absent files must all
 * read as no value, and the user's path is worked out from the environment.
 */
#include "app/QtSettings.hpp"

#include <gtest/gtest.h>

#include <QSettings>
#include <cstdlib>
#include <fstream>

#include "model/FileRead.hpp"
#include "support/TempDir.hpp"

namespace varkoon {
namespace {

using testing::TempDir;

// Creates missing parent folders first. The stream is a temporary, closed at the end of its
// statement, so the bytes can be read once this returns.
void writeRaw(const std::filesystem::path& file, const std::string& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

TEST(QtSettings, KeepsFlagsInAnIniFileThatQtReads) {
  const TempDir dir;
  const auto file = dir / "config" / "Varkoon" / "Varkoon.conf";
  QtSettings settings(file);
  EXPECT_EQ(settings.flag("previewNotes"), std::nullopt) << "no file yet";
  settings.setFlag("previewNotes", false);
  settings.setFlag("other", true);
  EXPECT_EQ(settings.flag("previewNotes"), false);
  EXPECT_EQ(QtSettings(file).flag("other"), true) << "a fresh reader, as at the next start";
  // Qt's own INI reader finds both keys without a group prefix, with the flags stored as words.
  const QSettings qt(QString::fromStdString(file.string()), QSettings::IniFormat);
  EXPECT_EQ(qt.value("previewNotes").toString(), "false");
  EXPECT_EQ(qt.value("other").toString(), "true");
}

TEST(QtSettings, ADamagedOrUnreachableFileReadsAsEmptyAndNeverFails) {
  const TempDir dir;
  const struct {
    const char* name;
    // A string and not a char pointer, because the first case begins with a NUL byte.
    std::string bytes;
  } damaged[] = {
      {"binary", std::string("\0\xff\xfe[General\x01=\n\n\xc3", 14)},
      {"not a flag", "[General]\npreviewNotes=banana\n"},
      {"a number", "[General]\npreviewNotes=0\n"},
      {"empty", ""},
  };
  for (const auto& d : damaged) {
    SCOPED_TRACE(d.name);
    const auto file = dir / (std::string(d.name) + ".conf");
    writeRaw(file, d.bytes);
    QtSettings settings(file);
    // Text that is no flag gives no value instead of false, and that includes the number 0.
    EXPECT_EQ(settings.flag("previewNotes"), std::nullopt);
    settings.setFlag("previewNotes", false);
    EXPECT_EQ(QtSettings(file).flag("previewNotes"), false) << "a write replaces the damage";
  }
  writeRaw(dir / "plain-file", "x");
  QtSettings unreachable(dir / "plain-file" / "Varkoon.conf");  // a folder that cannot exist
  unreachable.setFlag("previewNotes", false);
  // The failed write leaves nothing in memory either: the flag still has no value.
  EXPECT_EQ(unreachable.flag("previewNotes"), std::nullopt);
  // With no path at all, writes are dropped in the same way.
  QtSettings none(std::nullopt);
  none.setFlag("previewNotes", false);
  EXPECT_EQ(none.flag("previewNotes"), std::nullopt);
}

TEST(QtSettings, TheUsersFileIsInTheConfigFolder) {
  const char* const savedConfig = std::getenv("XDG_CONFIG_HOME");
  // Copied before the first setenv, which may invalidate the pointer getenv returned. After that
  // the pointer serves only to tell a variable that was unset from one that was empty.
  const std::string restore = savedConfig ? savedConfig : "";
  setenv("XDG_CONFIG_HOME", "/tmp/varkoon-config", 1);
  EXPECT_EQ(QtSettings::userFile(), std::filesystem::path("/tmp/varkoon-config/Varkoon/Varkoon.conf"));
  // An empty variable counts as unset, so the path falls back to .config in the home folder.
  setenv("XDG_CONFIG_HOME", "", 1);
  const char* const home = std::getenv("HOME");
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(QtSettings::userFile(), std::filesystem::path(home) / ".config" / "Varkoon" / "Varkoon.conf");
  if (savedConfig) {
    setenv("XDG_CONFIG_HOME", restore.c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
}

}  // namespace
}  // namespace varkoon
