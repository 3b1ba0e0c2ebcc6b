#pragma once
// The environment of an editor process a test starts: its home, settings,
// data and runtime folders all inside the test's own `sandbox`, silent audio
// and the given Qt platform.
#include <QProcessEnvironment>
#include <QString>
#include <filesystem>

namespace varkoon::testkit {

inline QString qpath(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

inline QProcessEnvironment editorEnvironment(const std::filesystem::path& sandbox, const QString& platform) {
  for (const char* folder : {"home", "config", "data", "runtime"}) std::filesystem::create_directories(sandbox / folder);
  std::filesystem::permissions(sandbox / "runtime", std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("HOME", qpath(sandbox / "home"));
  env.insert("XDG_CONFIG_HOME", qpath(sandbox / "config"));
  env.insert("XDG_DATA_HOME", qpath(sandbox / "data"));
  env.insert("XDG_RUNTIME_DIR", qpath(sandbox / "runtime"));
  env.insert("QT_QPA_PLATFORM", platform);
  env.insert("SDL_AUDIODRIVER", "dummy");
  return env;
}

}  // namespace varkoon::testkit
