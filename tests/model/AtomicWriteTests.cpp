/*
 * Checks that atomicWrite either replaces a file whole or leaves the old one as it was, with no
 * temporary file behind. It returns an error text on failure and nothing on success, so
 * EXPECT_FALSE means the write worked. The tests fail it through a bad path, a folder as target
 * and a full disk.
 */
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <fstream>

#include "model/AtomicWrite.hpp"
#include "model/FileRead.hpp"
#include "support/TempDir.hpp"

namespace varkoon {
namespace {

// Counts files and folders directly inside, not deeper, so a leftover temporary file raises the
// number.
size_t entryCount(const std::filesystem::path& folder) {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

TEST(AtomicWrite, CreatesAndReplacesLeavingNoTemporaryFile) {
  testing::TempDir dir;
  const auto target = dir / "song.varkoon";
  EXPECT_FALSE(atomicWrite(target, "first"));
  EXPECT_FALSE(atomicWrite(target, "second"));
  EXPECT_EQ(readWholeFile(target).value(), "second");
  EXPECT_EQ(entryCount(dir.path()), 1u);
}

TEST(AtomicWrite, AFailedWriteReportsWhyAndKeepsTheOldFile) {
  testing::TempDir dir;
  std::ofstream(dir / "plain") << "x";
  const auto underFile = atomicWrite(dir / "plain" / "song.varkoon", "bytes");
  ASSERT_TRUE(underFile);
  EXPECT_NE(underFile->find("Not a directory"), std::string::npos) << *underFile;

  const auto target = dir / "folder";
  std::filesystem::create_directory(target);
  std::ofstream(target / "inside") << "keep";
  const auto overFolder = atomicWrite(target, "bytes");  // rename onto a non-empty folder fails
  ASSERT_TRUE(overFolder);
  EXPECT_EQ(readWholeFile(target / "inside").value(), "keep");
  // The two entries are the file and the folder made above.
  EXPECT_EQ(entryCount(dir.path()), 2u);
}

TEST(AtomicWrite, AFullDiskKeepsTheOldFile) {
  testing::TempDir dir;
  const auto mountPoint = dir / "small";
  std::filesystem::create_directory(mountPoint);
  // Mounting needs rights that an ordinary run lacks, so the test is skipped there instead of
  // failing.
  if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount a small tmpfs here";
  const auto target = mountPoint / "song.varkoon";
  EXPECT_FALSE(atomicWrite(target, "old song"));
  // 256 KiB cannot fit into the 64 KiB mount, so the write fails for lack of space while the old
  // file is still in place.
  const auto error = atomicWrite(target, std::string(256 * 1024, 'x'));
  ASSERT_TRUE(error);
  EXPECT_NE(error->find("No space"), std::string::npos) << *error;
  EXPECT_EQ(readWholeFile(target).value(), "old song");
  EXPECT_EQ(entryCount(mountPoint), 1u);
  ::umount(mountPoint.c_str());
}

}  // namespace
}  // namespace varkoon
