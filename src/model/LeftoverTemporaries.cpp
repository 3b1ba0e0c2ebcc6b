/*
 * Deletes temporary files that interrupted writes left behind, either all in a folder or only
 * those of one document. A file goes only if its name fits, it is a regular file and it has lain
 * unmodified for a minute. Errors are passed over without a report, so a file that cannot be
 * examined or removed simply stays.
 */
#include "LeftoverTemporaries.hpp"

#include <algorithm>
#include <chrono>
#include <string>
#include <system_error>

#include "TemporaryName.hpp"

namespace varkoon {
namespace {

namespace fs = std::filesystem;

// A younger file may belong to a write still under way.
constexpr auto settledAge = std::chrono::minutes(1);

// With a `prefix` (".NAME.tmp-"), only NAME's own temporary files count.
bool isNamedAs(const std::string& name, const std::string& prefix) {
  if (!isTemporaryName(name)) return false;
  if (prefix.empty()) return true;
  return name.starts_with(prefix) &&
         std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

bool isLeftover(const fs::directory_entry& entry, fs::file_time_type now, const std::string& prefix) {
  std::error_code error;
  // is_regular_file follows links, so a link is ruled out separately.
  if (!isNamedAs(entry.path().filename().string(), prefix) || !entry.is_regular_file(error) ||
      entry.is_symlink(error))
    return false;
  const auto modified = entry.last_write_time(error);
  return !error && now - modified >= settledAge;
}

void removeIn(const fs::path& folder, const std::string& prefix) {
  std::error_code error;
  const auto now = fs::file_time_type::clock::now();
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code ignored;
    if (isLeftover(*it, now, prefix)) fs::remove(it->path(), ignored);
  }
}

}  // namespace

void removeLeftoverTemporaries(const fs::path& folder) { removeIn(folder, ""); }

void removeLeftoverTemporariesOf(const fs::path& document) {
  std::error_code error;
  // Temporary files lie beside the file a link leads to, so links are resolved first; if that
  // fails, the path is used as given.
  const auto file = fs::canonical(document, error);
  const auto& named = error ? document : file;
  // The name temporaryNameFor gives, up to its digits.
  const std::string ownName = temporaryNameFor(named.filename().string());
  removeIn(named.parent_path(), ownName.substr(0, ownName.rfind('-') + 1));
}

}  // namespace varkoon
