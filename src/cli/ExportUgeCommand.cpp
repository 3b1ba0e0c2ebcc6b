/*
 * Converts a song into a Game Boy song file from the command line. Arguments are read first, then
 * the song is loaded, planned at the chosen tick rate and written, and each step runs only if the
 * one before it succeeded. A wrong call returns 2, a failed step 1.
 */
#include <filesystem>
#include <iostream>
#include <string>

#include "cli/Commands.hpp"
#include "cli/SongLoader.hpp"
#include "export/UgeExporter.hpp"
#include "files/SameFile.hpp"

namespace varkoon::cli {
namespace {

constexpr const char* usage = "Usage: varkoon-cli export-uge SONG OUT.uge [--tick-rate gbstudio|vblank]\n";

std::optional<double> tickRate(std::string_view name) {
  if (name == "gbstudio") return uge::gbStudioRate;
  if (name == "vblank") return uge::vblankRate;
  return std::nullopt;
}

}  // namespace

int exportUge(const std::vector<std::string_view>& args) {
  std::vector<std::string_view> paths;
  double rate = uge::gbStudioRate;
  for (size_t i = 0; i < args.size(); ++i) {
    // With no value after it, --tick-rate falls to the next branch and ends in the usage text.
    if (args[i] == "--tick-rate" && i + 1 < args.size()) {
      const auto chosen = tickRate(args[++i]);
      if (!chosen) {
        std::cerr << "--tick-rate must be gbstudio or vblank\n" << usage;
        return 2;
      }
      rate = *chosen;
    } else if (args[i].starts_with("-")) {
      std::cerr << usage;
      return 2;
    } else {
      paths.push_back(args[i]);
    }
  }
  if (paths.size() != 2) {
    std::cerr << usage;
    return 2;
  }
  const auto project = loadSong(paths[0]);
  if (!project) return 1;
  const std::filesystem::path out(paths[1]);
  // Asked before planning and writing, so a refusal leaves the output path untouched.
  if (const auto refusal = refuseWritingOverDocument({&out, 1}, paths[0])) {
    std::cerr << *refusal << "\n";
    return 1;
  }
  const auto planned = uge::planSong(*project, std::filesystem::path(paths[0]).stem().string(), rate);
  if (!planned) {
    std::cerr << planned.error() << "\n";
    return 1;
  }
  if (const auto error = uge::writeSong(planned.value().song, out)) {
    std::cerr << error->description() << "\n";
    return 1;
  }
  // The report follows the write, so it never describes a file that failed to be written.
  std::cerr << uge::reportText(planned.value().report) << "\n";
  return 0;
}

}  // namespace varkoon::cli
