/*
 * Checks that settings survive on disk in a form that Qt's own QSettings reads the same way.
 * Values are written through one SettingsFile and read back through a fresh one or through
 * QSettings, so that they must come from the file and not from the writer's memory. The remaining
 * tests cover content that cannot be read, a path that cannot be written and the place of the
 * user's file.
 */
#include "app/adapters/SettingsFile.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QSettings>
#include <fstream>

#include "files/FileRead.hpp"
#include "support/TempDir.hpp"

namespace varkoon {
namespace {

using testkit::TempDir;

// QSettings cannot be copied; returning it like this works because the object is built directly in
// the caller's variable.
QSettings readByQt(const std::filesystem::path& path) {
  return QSettings(QString::fromStdString(path.string()), QSettings::IniFormat);
}

void writeBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(SettingsFile, ValuesSurviveARestartAndReadTheSameThroughQSettings) {
  const TempDir dir;
  const auto path = dir / "Varkoon" / "Varkoon.conf";  // the folder does not exist yet
  // The values are full of characters with a meaning in INI files: a comma separates list items, a
  // semicolon starts a comment and a backslash starts an escape.
  const Settings::Changes values{
      {"RecentDocuments/1", "/home/ann/songs/a, b; c=d.varkoon"},
      {"RecentDocuments/2", "/home/ann/\"quoted\" \\ back\\slash #1 %20.varkoon"},
      {"RecentDocuments/3", "/home/ann/Musik/Größe ♫.varkoon"},
      {"RecentDocuments/4", " leading and trailing spaces "},
      {"RecentDocuments/5", "line\nbreak\ttab\rreturn"},
      {"Window/geometry", "10 20 1100 724"},
      {"previewNotes", "true"},
      {"empty", ""},
  };
  {
    SettingsFile settings(path);
    settings.change(values);
  }
  const SettingsFile reread(path);
  QSettings qt = readByQt(path);
  EXPECT_EQ(qt.status(), QSettings::NoError);
  // The count catches stray extra keys, which the loop over the expected values would not notice.
  EXPECT_EQ(qt.allKeys().size(), static_cast<qsizetype>(values.size()));
  for (const auto& [key, value] : values) {
    SCOPED_TRACE(key);
    EXPECT_EQ(reread.value(key), value);
    EXPECT_EQ(qt.value(QString::fromStdString(key)).toString().toStdString(), *value);
  }
}

TEST(SettingsFile, ChangesRemoveKeysAndKeepTheOthers) {
  const TempDir dir;
  SettingsFile settings(dir / "Varkoon.conf");
  settings.change({{"A/one", "1"}, {"A/two", "2"}, {"b", "3"}});
  // An empty optional removes its key and a text sets it. "A/two" is not named here, so it has to
  // stay.
  settings.change({{"A/one", std::nullopt}, {"b", "4"}});
  const SettingsFile reread(dir / "Varkoon.conf");
  EXPECT_EQ(reread.value("A/one"), std::nullopt);
  EXPECT_EQ(reread.value("A/two"), "2");
  EXPECT_EQ(reread.value("b"), "4");
}

TEST(SettingsFile, AnUnreadableFileCountsAsEmptyAndIsReplacedByTheNextChange) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
  };
  // The garbage starts with a zero byte, so its length of 11 is given explicitly; without it the
  // string would end up empty. The oversized value is 2 << 20 characters, or 2 MiB.
  const Case cases[] = {
      {"binary garbage", [](const auto& p) { writeBytes(p, std::string("\0\xff\xfe[[[ ==\n\x01", 11)); }},
      {"broken section", [](const auto& p) { writeBytes(p, "[Window\ngeometry=\"1 2 3 4\"\n"); }},
      {"a list where text belongs", [](const auto& p) { writeBytes(p, "[Window]\ngeometry=1, 2, 3\n"); }},
      {"far too large",
       [](const auto& p) { writeBytes(p, "[Window]\ngeometry=\"" + std::string(2 << 20, 'x') + "\"\n"); }},
      {"a folder", [](const auto& p) { std::filesystem::create_directory(p); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    const auto path = dir / "Varkoon.conf";
    c.make(path);
    SettingsFile settings(path);
    EXPECT_EQ(settings.value("Window/geometry"), std::nullopt);
    settings.setValue("Window/geometry", "1 2 3 4");
    if (std::filesystem::is_directory(path)) continue;  // nothing to replace; the change just stays unsaved
    QSettings qt = readByQt(path);
    EXPECT_EQ(qt.status(), QSettings::NoError);
    EXPECT_EQ(qt.allKeys(), QStringList({"Window/geometry"}));
    EXPECT_EQ(SettingsFile(path).value("Window/geometry"), "1 2 3 4");
  }
}

TEST(SettingsFile, AFailedWriteIsSilentAndKeepsTheValueForThisRun) {
  const TempDir dir;
  writeBytes(dir / "file", "not a folder");
  // The parent is a regular file, so no folder can be made there, whatever rights the test runs
  // with.
  SettingsFile settings(dir / "file" / "Varkoon.conf");
  settings.setValue("Window/geometry", "1 2 3 4");
  EXPECT_EQ(settings.value("Window/geometry"), "1 2 3 4");
}

TEST(SettingsFile, UserFileLivesInTheConfigHome) {
  const TempDir dir;
  const char* const before = getenv("XDG_CONFIG_HOME");
  // Copied into a string because setenv() may invalidate the pointer that getenv() returned.
  const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
  setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
  // EXPECT and not ASSERT, which would leave the test before the environment is restored.
  EXPECT_EQ(SettingsFile::userPath(), dir / "Varkoon" / "Varkoon.conf");
  if (saved)
    setenv("XDG_CONFIG_HOME", saved->c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace varkoon
