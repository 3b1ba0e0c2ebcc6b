/*
 * Keeps the list as numbered settings keys plus one key for the folder, and reads it afresh on
 * each call instead of holding a copy. add() takes the filtered list from documents(), moves the
 * new path to the front and has store() write every slot and the folder in a single change().
 */
#include "app/RecentDocuments.hpp"

#include <algorithm>
#include <string>

#include "viewmodel/ports/Settings.hpp"

namespace varkoon {
namespace {

constexpr const char* folderKey = "RecentDocuments/lastFolder";

// Keys count from 1: index 0 is "RecentDocuments/file1" and index 9 is "RecentDocuments/file10".
std::string documentKey(size_t index) { return "RecentDocuments/file" + std::to_string(index + 1); }

}  // namespace

std::vector<std::filesystem::path> RecentDocuments::documents() const {
  std::vector<std::filesystem::path> documents;
  for (size_t i = 0; i < capacity; ++i) {
    // An empty or unusable slot is skipped and does not end the list, so file1 and file3 alone
    // still give two documents.
    const auto document = settings_.value(documentKey(i));
    // A hand-edited file may hold anything; only absolute paths count, each once.
    if (!document || !std::filesystem::path(*document).is_absolute()) continue;
    const std::filesystem::path path(*document);
    if (std::find(documents.begin(), documents.end(), path) == documents.end()) documents.push_back(path);
  }
  return documents;
}

void RecentDocuments::add(const std::filesystem::path& document) {
  // Makes different spellings of a path compare equal: "songs/../a.varkoon" given in /home/u
  // becomes /home/u/a.varkoon. This works on the text alone, so symbolic links are not resolved.
  const std::filesystem::path path = std::filesystem::absolute(document).lexically_normal();
  std::vector<std::filesystem::path> documents = this->documents();
  // Adding the newest document again writes nothing, unless the stored folder no longer matches
  // it.
  if (!documents.empty() && documents.front() == path && lastFolder(settings_) == path.parent_path()) return;
  // Erasing first turns a repeated document into a move to the front. A new one added to a full
  // list makes 11 entries, and the resize drops the oldest.
  std::erase(documents, path);
  documents.insert(documents.begin(), path);
  if (documents.size() > capacity) documents.resize(capacity);
  store(documents, path.parent_path());
}

void RecentDocuments::clear() {
  Settings::Changes changes;
  for (size_t i = 0; i < capacity; ++i) changes[documentKey(i)] = std::nullopt;
  settings_.change(changes);
}

std::optional<std::filesystem::path> RecentDocuments::lastFolder(const Settings& settings) {
  const auto folder = settings.value(folderKey);
  if (!folder || !std::filesystem::path(*folder).is_absolute()) return std::nullopt;
  return std::filesystem::path(*folder);
}

void RecentDocuments::store(const std::vector<std::filesystem::path>& documents, const std::filesystem::path& folder) {
  Settings::Changes changes;
  // Goes through all slots, not just those in use, so that entries of a longer earlier list do not
  // remain: with 3 documents, file4 to file10 are set to nullopt.
  for (size_t i = 0; i < capacity; ++i)
    changes[documentKey(i)] = i < documents.size() ? std::optional(documents[i].string()) : std::nullopt;
  changes[folderKey] = folder.string();
  settings_.change(changes);
}

}  // namespace varkoon
