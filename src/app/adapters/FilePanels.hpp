#pragma once
#include <QStringList>

#include <filesystem>
#include <optional>

class QFileDialog;

namespace varkoon {

// Runs a prepared file panel and gives the file chosen, in the file system's
// own encoding; nothing when it is cancelled.
std::optional<std::filesystem::path> chosenFile(QFileDialog& dialog);

// An open panel for one existing file of `filters`.
std::optional<std::filesystem::path> chooseFileToOpen(const QString& title, const QStringList& filters);

}  // namespace varkoon
