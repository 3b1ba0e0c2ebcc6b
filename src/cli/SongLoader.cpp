/*
 * Turns a path into a decoded project for the commands, reporting failure to the user so that they
 * need only return.
 */
#include "cli/SongLoader.hpp"

#include <iostream>
#include <string>

#include "files/FileRead.hpp"
#include "document/ProjectStore.hpp"

namespace varkoon::cli {

std::optional<Project> loadSong(std::string_view path) {
  const auto bytes = readWholeFile(std::string(path));
  // A failed read is turned into a failed project, so the single check below covers reading and
  // decoding alike.
  const auto project = bytes ? project_store::decode(bytes.value()) : Result<Project>::failure(bytes.error());
  if (!project) {
    std::cerr << "Could not open that project: " << project.error() << "\n";
    return std::nullopt;
  }
  return project.value();
}

}  // namespace varkoon::cli
