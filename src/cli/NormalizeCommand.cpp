#include <iostream>
#include <string>

#include "cli/Commands.hpp"
#include "cli/SongLoader.hpp"
#include "model/ProjectStore.hpp"

namespace varkoon::cli {

int normalize(const std::vector<std::string_view>& args) {
  if (args.size() != 1) {
    std::cerr << "Usage: varkoon-cli normalize SONG\n";
    return 2;
  }
  const auto project = loadSong(args[0]);
  if (!project) return 1;
  std::cout << project_store::encode(*project);
  return 0;
}

}  // namespace varkoon::cli
