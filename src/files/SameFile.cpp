/*
 * Both answers rest on what stat finds on disk: paths are compared by the files they reach, never
 * by spelling.
 */
#include "files/SameFile.hpp"

#include <sys/stat.h>

#include "model/PrintableText.hpp"

namespace varkoon {

bool isSameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  struct stat first {}, second {};
  // If either path cannot be examined, the answer is false, so an output that does not exist yet
  // is not refused.
  if (::stat(a.c_str(), &first) != 0 || ::stat(b.c_str(), &second) != 0) return false;
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

std::optional<std::string> refuseWritingOverDocument(std::span<const std::filesystem::path> outputs,
                                                     const std::filesystem::path& document) {
  for (const auto& output : outputs)
    if (isSameFile(output, document))
      return "Cannot export into " + printableText(output.string()) +
             ": it is the song document itself.";
  return std::nullopt;
}

}  // namespace varkoon
