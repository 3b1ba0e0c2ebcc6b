/*
 * Writes a song as a MIDI file, refusing an output path that is the song itself before the
 * exporter runs; misuse returns 2, other failures 1.
 */
#include <filesystem>
#include <iostream>
#include <string>

#include "export/MidiExporter.hpp"
#include "cli/Commands.hpp"
#include "cli/SongLoader.hpp"
#include "files/SameFile.hpp"

namespace varkoon::cli {

int exportMidi(const std::vector<std::string_view>& args) {
  // A leading dash is refused in either place, so `--help` prints the usage too, with status 2.
  if (args.size() != 2 || args[0].starts_with("-") || args[1].starts_with("-")) {
    std::cerr << "Usage: varkoon-cli export-midi SONG OUT.mid\n";
    return 2;
  }
  const auto project = loadSong(args[0]);
  if (!project) return 1;
  const std::filesystem::path out(args[1]);
  if (const auto refusal = refuseWritingOverDocument({&out, 1}, args[0])) {
    std::cerr << *refusal << "\n";
    return 1;
  }
  if (const auto error = midi_exporter::exportMidi(*project, out)) {
    std::cerr << error->description() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace varkoon::cli
