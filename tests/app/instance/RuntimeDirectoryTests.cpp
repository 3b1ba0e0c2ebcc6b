/*
 * Checks how locate() settles on a private folder for the user, given an XDG path and a temporary
 * folder. A private XDG folder is used as it is, while an empty or relative path leads to a folder
 * made inside the temporary one. Anything that others could use, or that cannot be created, must
 * come back as an error. The tests set real modes, links and owners inside a TempDir.
 */
#include "app/instance/RuntimeDirectory.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <filesystem>

#include "support/TempDir.hpp"

namespace varkoon {
namespace {

namespace fs = std::filesystem;
using testkit::TempDir;

QString qpath(const fs::path& path) { return QString::fromStdString(path.string()); }

mode_t modeOf(const QString& folder) {
  struct stat status {};
  // lstat() looks at a link itself and not at its target. The mask keeps the set-id and sticky
  // bits too, so a comparison with 0700 also fails if one of those is set.
  EXPECT_EQ(lstat(QFile::encodeName(folder).constData(), &status), 0);
  return status.st_mode & 07777;
}

TEST(RuntimeDirectory, UsesAPrivateXdgRuntimeDir) {
  const TempDir dir;
  fs::create_directory(dir / "run");
  fs::permissions(dir / "run", fs::perms::owner_all, fs::perm_options::replace);
  const auto found = runtime_directory::locate(qpath(dir / "run"), qpath(dir / "tmp"));
  ASSERT_TRUE(found) << found.error();
  EXPECT_EQ(found.value(), qpath(dir / "run"));
}

// Without an absolute XDG_RUNTIME_DIR: a folder of the user's own inside the
// temporary folder, never the temporary folder itself.
TEST(RuntimeDirectory, FallsBackToAPrivateFolderItCreates) {
  for (const QString& xdg : {QString(), QString("relative/run")}) {
    SCOPED_TRACE(xdg.toStdString());
    const TempDir dir;
    // With this mask a folder requested as 0700 comes out as 0500, without write access for its
    // owner, yet 0700 is expected below. The mask holds for the whole process, so it is put back
    // before any check can leave the test.
    const mode_t previousMask = umask(0277);  // must not leave the owner without access
    const auto found = runtime_directory::locate(xdg, qpath(dir.path()));
    umask(previousMask);
    ASSERT_TRUE(found) << found.error();
    const QFileInfo info(found.value());
    EXPECT_EQ(info.absolutePath(), qpath(dir.path()));
    EXPECT_TRUE(info.fileName().startsWith("runtime-"));
    EXPECT_TRUE(info.isDir());
    EXPECT_EQ(modeOf(found.value()), 0700u);
    EXPECT_TRUE(runtime_directory::locate(xdg, qpath(dir.path())));  // and takes it again next time
  }
}

TEST(RuntimeDirectory, RefusesAFolderOthersCouldUse) {
  const struct {
    const char* name;
    // Puts something unsuitable at the first path; the second is a spare that only the link case
    // uses.
    void (*plant)(const fs::path& folder, const fs::path& elsewhere);
    bool needsRoot = false;  // for chown
  } cases[] = {
      {"open to the group and others",
       [](const fs::path& folder, const fs::path&) {
         fs::create_directory(folder);
         fs::permissions(folder, fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all);
       }},
      {"a symbolic link to a private folder",
       [](const fs::path& folder, const fs::path& elsewhere) {
         fs::create_directory(elsewhere);
         fs::permissions(elsewhere, fs::perms::owner_all, fs::perm_options::replace);
         // The target is private, so the link itself is the only ground for refusal.
         fs::create_directory_symlink(elsewhere, folder);
       }},
      {"a regular file",
       [](const fs::path& folder, const fs::path&) { QFile(qpath(folder)).open(QIODevice::WriteOnly); }},
      {"owned by another user",
       [](const fs::path& folder, const fs::path&) {
         fs::create_directory(folder);
         // The mode is made right on purpose, so that only the owner differs.
         fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
         EXPECT_EQ(chown(folder.c_str(), 65534, 65534), 0);
       },
       true},
  };
  for (const auto& squatted : cases) {
    SCOPED_TRACE(squatted.name);
    // Giving a folder to another user takes root, so other runs skip this case.
    if (squatted.needsRoot && geteuid() != 0) continue;
    const TempDir dir;
    // Learn the fallback's name from a first run, then plant something there.
    const auto fallback = runtime_directory::locate({}, qpath(dir.path()));
    ASSERT_TRUE(fallback);
    // Clears the exact path for the plant. remove() deletes a folder only when it is empty, as the
    // new fallback is expected to be.
    fs::remove(fs::path(fallback.value().toStdString()));
    squatted.plant(fallback.value().toStdString(), dir / "elsewhere");
    const auto found = runtime_directory::locate({}, qpath(dir.path()));
    EXPECT_FALSE(found);
    // The same path handed in as the XDG folder must be refused as well, not just when it is found
    // as the fallback.
    const auto asXdg = runtime_directory::locate(fallback.value(), qpath(dir / "unused"));
    EXPECT_FALSE(asXdg);
  }
}

TEST(RuntimeDirectory, MissingOrUncreatableFolderIsAnError) {
  const TempDir dir;
  QFile(qpath(dir / "file")).open(QIODevice::WriteOnly);
  // In the first case the temporary folder is usable, yet an absolute XDG path that does not exist
  // is still an error and not a reason to fall back.
  const struct {
    QString xdg;
    QString temp;
  } cases[] = {
      {qpath(dir / "missing"), qpath(dir.path())},
      {{}, qpath(dir / "file")},  // nothing can be created under a regular file
  };
  for (const auto& setting : cases) {
    SCOPED_TRACE(setting.xdg.toStdString() + " | " + setting.temp.toStdString());
    const auto found = runtime_directory::locate(setting.xdg, setting.temp);
    ASSERT_FALSE(found);
    EXPECT_FALSE(found.error().empty());
  }
}

}  // namespace
}  // namespace varkoon
