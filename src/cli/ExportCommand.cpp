#include <filesystem>
#include <iostream>
#include <string>

#include "audio/WAVExporter.hpp"
#include "cli/Commands.hpp"
#include "cli/SongLoader.hpp"
#include "model/PrintableText.hpp"

namespace varkoon::cli {

int exportSong(const std::vector<std::string_view>& args) {
  if (args.size() != 2) {
    std::cerr << "Usage: varkoon-cli export SONG OUT.wav\n";
    return 2;
  }
  const auto project = loadSong(args[0]);
  if (!project) return 1;
  // The same file by any name: the path itself, a link or a hard link.
  std::error_code unrelated;
  if (std::filesystem::equivalent(args[0], args[1], unrelated)) {
    std::cerr << "Cannot export into " << printableText(args[1]) << ": it is the song document itself.\n";
    return 1;
  }
  if (const auto error = wav_exporter::exportProject(*project, std::string(args[1]))) {
    std::cerr << error->description() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace varkoon::cli
