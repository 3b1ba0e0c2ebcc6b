#pragma once
#include <filesystem>
#include <optional>
#include <vector>

namespace varkoon {

class Settings;

// The documents opened or saved lately, newest first and each once, at most
// `capacity`, kept in the settings; and the folder of the last one, which the
// file dialogs start in and which clearing the list leaves alone.
class RecentDocuments {
 public:
  static constexpr size_t capacity = 10;

  explicit RecentDocuments(Settings& settings) : settings_(settings) {}

  std::vector<std::filesystem::path> documents() const;
  void add(const std::filesystem::path& document);
  void clear();

  static std::optional<std::filesystem::path> lastFolder(const Settings& settings);

 private:
  void store(const std::vector<std::filesystem::path>& documents, const std::filesystem::path& folder);

  Settings& settings_;
};

}  // namespace varkoon
