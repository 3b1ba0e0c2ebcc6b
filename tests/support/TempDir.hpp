/*
 * Ties a uniquely named folder to an object's lifetime, so paths taken from it are good only while
 * that object exists.
 */
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace varkoon::testkit {

// A private folder for one test, removed with everything in it afterwards.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "varkoon-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X characters, so it needs a mutable string.
    if (!::mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
  }
  ~TempDir() {
    // With an error code, a failed removal does not throw from the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  // A copy would remove the same folder a second time, possibly while still in use.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace varkoon::testkit
