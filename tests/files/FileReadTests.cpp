#include "files/FileRead.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>

#include "support/TempDir.hpp"

namespace varkoon {
namespace {

namespace fs = std::filesystem;

// Reads in the background so that a read that blocks fails the test instead
// of hanging it: after the deadline a writer is opened on the pipe, which
// releases the blocked open.
Result<std::string> readWithDeadline(const fs::path& path) {
  auto reading = std::async(std::launch::async, [&] { return readWholeFile(path); });
  if (reading.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
    ADD_FAILURE() << "reading " << path << " blocks";
    const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) ::close(writer);
  }
  return reading.get();
}

TEST(FileRead, ReadsRegularFilesWhole) {
  testkit::TempDir dir;
  const std::string bytes("a\0b", 3);
  std::ofstream(dir / "song", std::ios::binary) << bytes;
  EXPECT_EQ(readWholeFile(dir / "song").value(), bytes);
  fs::create_symlink(dir / "song", dir / "link");
  EXPECT_EQ(readWholeFile(dir / "link").value(), bytes);
  // Reports a size of 0 but has content: the size is a hint, not a promise.
  EXPECT_NE(readWholeFile("/proc/self/status").value().find("Pid:"), std::string::npos);
}

TEST(FileRead, RefusesWhatIsNotASongFile) {
  testkit::TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir / "zero-link");
  fs::create_directory(dir / "folder");
  {
    std::ofstream big(dir / "big");
  }
  fs::resize_file(dir / "big", maxReadSize + 1);  // sparse: costs no disk
  const struct {
    fs::path path;
    std::string message;
  } cases[] = {
      {dir / "missing", dir.path().string() + "/missing: No such file or directory"},
      {dir / "folder", dir.path().string() + "/folder: not a regular file but a folder"},
      {dir / "pipe", dir.path().string() + "/pipe: not a regular file but a named pipe"},
      {"/dev/zero", "/dev/zero: not a regular file but a character device"},
      {dir / "zero-link", dir.path().string() + "/zero-link: not a regular file but a character device"},
      {dir / "big", dir.path().string() + "/big: too large for a song (over 16 MB)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto result = readWithDeadline(c.path);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), c.message);
  }
}

TEST(FileRead, AFileOfExactlyTheLimitIsRead) {
  testkit::TempDir dir;
  {
    std::ofstream file(dir / "full");
  }
  fs::resize_file(dir / "full", maxReadSize);
  EXPECT_EQ(readWholeFile(dir / "full").value().size(), maxReadSize);
}

TEST(FileRead, MessagesShowControlCharactersInTheNameEscaped) {
  testkit::TempDir dir;
  const auto result = readWholeFile(dir / "\x1b]0;owned\x07");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), dir.path().string() + "/\\u001b]0;owned\\u0007: No such file or directory");
}

}  // namespace
}  // namespace varkoon
