/*
 * Builds hidden temporary names with a random decimal suffix and recognises that form by its last
 * marker.
 */
#include "TemporaryName.hpp"

#include <algorithm>
#include <random>

namespace varkoon {
namespace {

constexpr std::string_view marker = ".tmp-";

}  // namespace

std::string temporaryNameFor(std::string_view fileName) {
  std::random_device device;
  std::string name(".");
  name += fileName;
  name += marker;
  name += std::to_string(device());
  return name;
}

bool isTemporaryName(std::string_view name) {
  const auto at = name.rfind(marker);
  // At least one name character must sit between the dot and the marker: "..tmp-5" has the marker
  // at 1 and fails, ".a.tmp-5" has it at 2 and passes.
  if (name.size() < 2 || name[0] != '.' || at == std::string_view::npos || at < 2) return false;
  const auto digits = name.substr(at + marker.size());
  return !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace varkoon
