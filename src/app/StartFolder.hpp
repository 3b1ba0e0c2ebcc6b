#pragma once
#include <filesystem>
#include <optional>

namespace varkoon {

class Settings;

// Where the file dialogs open: the folder of the current document, or for an
// untitled song the folder of the last document opened or saved (the same
// folder whenever there is a current document, since that is the last one
// opened or saved); else the user's Music folder when it exists; else home.
std::filesystem::path startFolder(const std::optional<std::filesystem::path>& lastDocumentFolder,
                                  const std::filesystem::path& music, const std::filesystem::path& home);

// startFolder with the last folder from the settings and the user's folders.
std::filesystem::path dialogStartFolder(const Settings& settings);

}  // namespace varkoon
