#include "LeftoverTemporaries.hpp"

#include <chrono>
#include <system_error>

#include "TemporaryName.hpp"

namespace varkoon {
namespace {

namespace fs = std::filesystem;

constexpr auto settledAge = std::chrono::minutes(1);

bool isLeftover(const fs::directory_entry& entry, fs::file_time_type now) {
  std::error_code error;
  if (!isTemporaryName(entry.path().filename().string()) || !entry.is_regular_file(error) ||
      entry.is_symlink(error))
    return false;
  const auto modified = entry.last_write_time(error);
  return !error && now - modified >= settledAge;
}

}  // namespace

void removeLeftoverTemporaries(const fs::path& folder) {
  std::error_code error;
  const auto now = fs::file_time_type::clock::now();
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code ignored;
    if (isLeftover(*it, now)) fs::remove(it->path(), ignored);
  }
}

}  // namespace varkoon
