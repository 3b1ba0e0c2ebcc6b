/*
 * Turns a Game Boy song file into a song document in three steps: read, convert, write. The first
 * step that fails prints its message and returns 1, while a wrong call returns 2.
 */
#include <filesystem>
#include <iostream>

#include "cli/Commands.hpp"
#include "document/ProjectStore.hpp"
#include "export/UgeExporter.hpp"
#include "files/AtomicWrite.hpp"
#include "files/SameFile.hpp"
#include "import/UgeImport.hpp"
#include "import/UgeReader.hpp"
#include "model/PrintableText.hpp"

namespace varkoon::cli {

int importUge(const std::vector<std::string_view>& args) {
  if (args.size() != 2 || args[0].starts_with("-") || args[1].starts_with("-")) {
    std::cerr << "Usage: varkoon-cli import-uge IN.uge OUT.varkoon\n";
    return 2;
  }
  const std::filesystem::path in(args[0]), out(args[1]);
  // Must come before the write, which would otherwise replace the song being imported.
  if (isSameFile(out, in)) {
    std::cerr << "Cannot import into " << printableText(out.string()) << ": it is the Game Boy song itself.\n";
    return 1;
  }
  const auto song = uge::readSong(in);
  if (!song) {
    std::cerr << song.error() << "\n";
    return 1;
  }
  // The conversion is given the same tick rate that export-uge uses unless told otherwise.
  const auto imported = uge::importSong(song.value(), uge::gbStudioRate);
  if (!imported) {
    std::cerr << printableText(in.string()) << ": " << imported.error() << "\n";
    return 1;
  }
  if (const auto error = atomicWrite(out, project_store::encode(imported.value().project))) {
    std::cerr << *error << "\n";
    return 1;
  }
  // Printed last, so a report means the document was written.
  std::cerr << uge::reportText(imported.value().report) << "\n";
  return 0;
}

}  // namespace varkoon::cli
