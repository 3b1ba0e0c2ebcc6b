#pragma once
#include <QString>

#include "model/Result.hpp"

namespace varkoon {

// The private folder that holds the editor's lock and socket. Whoever can
// write in it can take the socket and receive every document the user opens,
// so only a folder that the user owns and that nobody else may enter will do.
namespace runtime_directory {

// `xdgRuntimeDir` when it is an absolute path; otherwise, as Qt does,
// "runtime-<user>" in `tempFolder`, created with mode 0700 when missing.
// Never `tempFolder` itself, which every user shares.
Result<QString> locate(const QString& xdgRuntimeDir, const QString& tempFolder);

// The same for this process's environment.
Result<QString> locate();

}  // namespace runtime_directory
}  // namespace varkoon
