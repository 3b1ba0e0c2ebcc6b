/*
 * Builds and recognises the names of temporary files. The writer and the recognisers share one
 * marker and one tail rule, so a change to the form must be made in both, or leftovers would no
 * longer be matched.
 */
#include "files/TemporaryName.hpp"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <random>

namespace varkoon {
namespace {

constexpr std::string_view marker = ".tmp-";

bool isDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// What follows the marker: "PID-DIGITS", or the older "DIGITS".
bool isTail(std::string_view tail) {
  const auto dash = tail.find('-');
  // For "12-34" both halves are checked; "12-" fails on its empty half and "1-2-3" on its second
  // dash.
  if (dash == std::string_view::npos) return isDigits(tail);
  return isDigits(tail.substr(0, dash)) && isDigits(tail.substr(dash + 1));
}

}  // namespace

std::string temporaryNameFor(std::string_view fileName) {
  std::random_device device;
  std::string name(".");
  name += fileName;
  name += marker;
  name += std::to_string(::getpid());
  name += '-';
  name += std::to_string(device());
  return name;
}

bool isTemporaryName(std::string_view name) {
  // The last marker counts, since the file's own name may contain one. A position below 2 would
  // leave no name between the dot and the marker.
  const auto at = name.rfind(marker);
  if (name.size() < 2 || name[0] != '.' || at == std::string_view::npos || at < 2) return false;
  return isTail(name.substr(at + marker.size()));
}

bool isTemporaryNameOf(std::string_view name, std::string_view fileName) {
  // This length check keeps the substr calls below within the name.
  if (fileName.empty() || name.size() < 1 + fileName.size() + marker.size() || name[0] != '.') return false;
  const auto rest = name.substr(1);
  return rest.starts_with(fileName) && rest.substr(fileName.size()).starts_with(marker) &&
         isTail(rest.substr(fileName.size() + marker.size()));
}

std::optional<long> temporaryNameWriter(std::string_view name) {
  if (!isTemporaryName(name)) return std::nullopt;
  const auto tail = name.substr(name.rfind(marker) + marker.size());
  const auto dash = tail.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  long pid = 0;
  const auto [end, error] = std::from_chars(tail.data(), tail.data() + dash, pid);
  // A process id too large for a long, or zero, counts as no known writer.
  if (error != std::errc() || end != tail.data() + dash || pid <= 0) return std::nullopt;
  return pid;
}

}  // namespace varkoon
