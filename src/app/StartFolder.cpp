/*
 * Picks a file dialog's starting folder by trying candidates in order. dialogStartFolder() gathers
 * them from the settings and Qt's standard paths, and startFolder() tests them.
 */
#include "app/StartFolder.hpp"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <system_error>

#include "app/RecentDocuments.hpp"

namespace varkoon {
namespace {

bool isFolder(const std::filesystem::path& path) {
  std::error_code error;
  // With the error_code overload, a path that is missing or cannot be examined counts as no folder
  // instead of throwing.
  return !path.empty() && std::filesystem::is_directory(path, error);
}

std::filesystem::path local(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

std::filesystem::path startFolder(const std::optional<std::filesystem::path>& lastDocumentFolder,
                                  const std::filesystem::path& music, const std::filesystem::path& home) {
  if (lastDocumentFolder && isFolder(*lastDocumentFolder)) return *lastDocumentFolder;
  if (isFolder(music)) return music;
  // Home is returned unchecked, as there is nothing further to fall back on.
  return home;
}

std::filesystem::path dialogStartFolder(const Settings& settings) {
  return startFolder(RecentDocuments::lastFolder(settings),
                     local(QStandardPaths::writableLocation(QStandardPaths::MusicLocation)), local(QDir::homePath()));
}

}  // namespace varkoon
