#include "model/LeftoverTemporaries.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <vector>

#include "model/TemporaryName.hpp"
#include "support/TempDir.hpp"

namespace varkoon {
namespace {

namespace fs = std::filesystem;

TEST(LeftoverTemporaries, RemovesOnlyTheAtomicWritesOwnSettledFiles) {
  testkit::TempDir dir;
  const auto anHourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
  const struct {
    std::string name;
    bool old, removed;
  } files[] = {
      {temporaryNameFor("Autosave.varkoon"), true, true},
      {".song.varkoon.tmp-42", true, true},
      {temporaryNameFor("Autosave.varkoon"), false, false},  // a write may still be going on
      {"Autosave.varkoon", true, false},
      {"Autosave.unreadable.varkoon", true, false},
      {"song.varkoon.tmp-42", true, false},
      {".song.varkoon.tmp-", true, false},
      {".song.varkoon.tmp-42x", true, false},
      {".tmp-42", true, false},
  };
  std::set<std::string> kept;
  for (const auto& f : files) {
    std::ofstream(dir / f.name) << "x";
    if (f.old) fs::last_write_time(dir / f.name, anHourAgo);
    if (!f.removed) kept.insert(f.name);
  }
  // A folder or a link with such a name is not one of the write's files.
  fs::create_directory(dir / ".folder.tmp-1");
  fs::create_symlink(dir / "Autosave.varkoon", dir / ".link.tmp-2");
  fs::last_write_time(dir / ".folder.tmp-1", anHourAgo);
  kept.insert({".folder.tmp-1", ".link.tmp-2"});

  removeLeftoverTemporaries(dir.path());

  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir.path())) left.insert(entry.path().filename().string());
  EXPECT_EQ(left, kept);
}

// Beside a document only its own: other programs' files of the same form stay.
TEST(LeftoverTemporaries, BesideADocumentOnlyItsOwnSettledFilesGo) {
  testkit::TempDir dir;
  const auto anHourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
  fs::create_directory(dir / "real");
  std::ofstream(dir / "real" / "song.varkoon") << "{}";
  fs::create_symlink(dir / "real" / "song.varkoon", dir / "song.varkoon");
  const std::vector<std::pair<std::string, bool>> files{
      {"real/.song.varkoon.tmp-42", true},   // beside the file the link names
      {".song.varkoon.tmp-43", false},       // beside the link, where no write of it works
      {"real/.other.varkoon.tmp-44", false},
      {"real/.song.varkoon.tmp-45.tmp-46", false},
      {"real/.song.varkoon.tmp-", false}};
  for (const auto& [name, removed] : files) {
    std::ofstream(dir / name) << "x";
    fs::last_write_time(dir / name, anHourAgo);
  }
  removeLeftoverTemporariesOf(dir / "song.varkoon");
  for (const auto& [name, removed] : files) EXPECT_EQ(fs::exists(dir / name), !removed) << name;
  EXPECT_TRUE(fs::exists(dir / "real" / "song.varkoon"));
}

TEST(LeftoverTemporaries, AMissingFolderIsNothingToClean) {
  testkit::TempDir dir;
  removeLeftoverTemporaries(dir / "absent");
  EXPECT_FALSE(fs::exists(dir / "absent"));
}

}  // namespace
}  // namespace varkoon
