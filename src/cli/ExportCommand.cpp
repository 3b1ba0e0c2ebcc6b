/*
 * Runs the audio export command from arguments to files. The arguments are parsed, the song is
 * loaded, the output paths are checked against the song's own file, and only then is anything
 * written. Bad arguments return 2, later failures return 1, and success returns 0.
 */
#include <algorithm>
#include <iostream>
#include <string>

#include "export/AudioExporter.hpp"
#include "export/SongRenderer.hpp"
#include "export/WAVExporter.hpp"
#include "cli/Commands.hpp"
#include "cli/ExportOptions.hpp"
#include "cli/SongLoader.hpp"
#include "files/SameFile.hpp"

namespace varkoon::cli {
namespace {

// The plain export keeps its own writer, so its files stay as they were.
std::optional<std::string> write(const Project& project, const ExportRequest& request) {
  if (request.settings.isPlainWav()) {
    const auto error = wav_exporter::exportProject(project, request.out);
    return error ? std::optional(error->description()) : std::nullopt;
  }
  const auto error = audio_exporter::exportAudio(project, request.settings, request.out);
  return error ? std::optional(error->description()) : std::nullopt;
}

}  // namespace

int exportSong(const std::vector<std::string_view>& args) {
  // Looked for before parsing, so help is printed even when the other arguments are wrong or
  // missing.
  if (std::find(args.begin(), args.end(), "--help") != args.end()) {
    std::cout << exportUsage;
    return 0;
  }
  const auto request = parseExportArguments(args);
  if (!request) {
    std::cerr << "varkoon-cli export: " << request.error() << "\n" << exportUsage;
    return 2;
  }
  const auto project = loadSong(request.value().song);
  if (!project) return 1;
  // The paths depend on the settings as well as the name given, so the check covers the whole list
  // and not just that name.
  const auto outputs = audio_exporter::outputPaths(*project, request.value().settings, request.value().out);
  if (const auto refusal = refuseWritingOverDocument(outputs, request.value().song)) {
    std::cerr << *refusal << "\n";
    return 1;
  }
  // Only a warning: the export goes on and can still return 0.
  if (loopsInexactly(request.value().settings.mode, request.value().settings.format))
    std::cerr << "varkoon-cli export: " << inexactLoopWarning << "\n";
  if (const auto error = write(*project, request.value())) {
    std::cerr << *error << "\n";
    return 1;
  }
  // Printed after the write has succeeded, and on standard output, apart from the warnings and
  // errors.
  if (request.value().settings.mode == ExportMode::seamless)
    if (const auto text = loopPointsText(*project); !text.empty()) std::cout << text << "\n";
  return 0;
}

}  // namespace varkoon::cli
