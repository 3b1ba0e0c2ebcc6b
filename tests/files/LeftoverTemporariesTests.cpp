#include "files/LeftoverTemporaries.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <vector>

#include "files/AtomicWrite.hpp"
#include "files/FileDescriptor.hpp"
#include "files/FileRead.hpp"
#include "files/TemporaryName.hpp"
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

// The id of a process that has ended.
pid_t endedProcess() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

// A write killed mid-way leaves a fresh file: it goes at once when its
// writer has ended, but never while a live write holds its lock.
TEST(LeftoverTemporaries, AFreshFileGoesOnceItsWriterHasEnded) {
  testkit::TempDir dir;
  const auto anHourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
  const std::string ended = std::to_string(endedProcess());
  const std::string alive = std::to_string(::getpid());
  const struct {
    std::string name;
    bool old, locked, removed;
  } files[] = {
      {".song.wav.tmp-" + ended + "-7", false, false, true},
      {".song.wav.tmp-" + alive + "-7", false, false, false},
      {".song.wav.tmp-" + ended + "-8", false, true, false},
      {".song.wav.tmp-" + alive + "-8", true, true, false},
      {".song.wav.tmp-" + alive + "-9", true, false, true},
      {".song.wav.part-" + ended + "-7", false, false, false},
  };
  std::vector<std::unique_ptr<FileDescriptor>> locks;
  for (const auto& f : files) {
    std::ofstream(dir / f.name) << "x";
    if (f.old) fs::last_write_time(dir / f.name, anHourAgo);
    if (!f.locked) continue;
    // Another open file, as another process's write holds it.
    locks.push_back(std::make_unique<FileDescriptor>(::open((dir / f.name).c_str(), O_RDONLY | O_CLOEXEC)));
    ASSERT_EQ(::flock(locks.back()->get(), LOCK_EX | LOCK_NB), 0);
  }
  removeLeftoverTemporariesOf(dir / "song.wav");
  for (const auto& f : files) EXPECT_EQ(fs::exists(dir / f.name), !f.removed) << f.name;
}

// Staged files wait, named, for the set's commit, however long that takes.
TEST(LeftoverTemporaries, AStagedWriteKeepsItsFile) {
  testkit::TempDir dir;
  AtomicWriteSet set;
  ASSERT_EQ(set.stage(dir / "song-pulse1.wav", "new"), std::nullopt);
  std::vector<fs::path> staged;
  for (const auto& entry : fs::directory_iterator(dir.path()))
    if (isTemporaryNameOf(entry.path().filename().string(), "song-pulse1.wav")) staged.push_back(entry.path());
  ASSERT_EQ(staged.size(), 1u);
  fs::last_write_time(staged[0], fs::file_time_type::clock::now() - std::chrono::hours(1));
  removeLeftoverTemporariesOf(dir / "song-pulse1.wav");
  EXPECT_TRUE(fs::exists(staged[0]));
  EXPECT_EQ(set.commit(), std::nullopt);
  EXPECT_EQ(readWholeFile(dir / "song-pulse1.wav").value(), "new");
}

TEST(LeftoverTemporaries, AMissingFolderIsNothingToClean) {
  testkit::TempDir dir;
  removeLeftoverTemporaries(dir / "absent");
  EXPECT_FALSE(fs::exists(dir / "absent"));
}

}  // namespace
}  // namespace varkoon
