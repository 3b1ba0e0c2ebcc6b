/*
 * Decodes a song and prints it encoded again, so differences in layout between equal documents
 * disappear.
 */
#include <algorithm>
#include <iostream>
#include <string>

#include "cli/Commands.hpp"
#include "cli/SongLoader.hpp"
#include "document/ProjectStore.hpp"

namespace varkoon::cli {

int normalize(const std::vector<std::string_view>& args) {
  constexpr const char* usage = "Usage: varkoon-cli normalize SONG\n";
  if (std::find(args.begin(), args.end(), "--help") != args.end()) {
    std::cout << usage;
    return 0;
  }
  // A song whose name starts with "-" is given as ./-name.
  if (args.size() != 1 || args[0].starts_with("-")) {
    std::cerr << usage;
    return 2;
  }
  const auto project = loadSong(args[0]);
  if (!project) return 1;
  // The result goes to standard output and the song's own file is left as it was; loading errors
  // go to standard error, apart from it.
  std::cout << project_store::encode(*project);
  return 0;
}

}  // namespace varkoon::cli
