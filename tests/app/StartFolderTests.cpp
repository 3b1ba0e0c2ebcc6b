#include "app/StartFolder.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QMainWindow>

#include "app/adapters/QtDialogs.hpp"
#include "app/RecentDocuments.hpp"
#include "app/adapters/SettingsFile.hpp"
#include "app/VarkoonApp.hpp"
#include "app/menus/VarkoonCommands.hpp"
#include "app/support/ModalDriver.hpp"
#include "files/AtomicWrite.hpp"
#include "document/ProjectStore.hpp"
#include "support/TempDir.hpp"
#include "support/FakeAudioDevice.hpp"
#include "viewmodel/support/ManualMainLoop.hpp"

namespace varkoon {
namespace {

using testkit::TempDir;
using testkit::whenModal;

// HOME and XDG_CONFIG_HOME point into `dir` while it lives, so "Music" is
// $dir/home/Music and nothing of the real user's is looked at.
class PrivateHome {
 public:
  explicit PrivateHome(const TempDir& dir) {
    std::filesystem::create_directories(dir / "home");
    set("HOME", (dir / "home").string());
    set("XDG_CONFIG_HOME", (dir / "config").string());
  }
  ~PrivateHome() {
    for (const auto& [name, value] : saved_) value ? setenv(name, value->c_str(), 1) : unsetenv(name);
  }
  PrivateHome(const PrivateHome&) = delete;
  PrivateHome& operator=(const PrivateHome&) = delete;

 private:
  void set(const char* name, const std::string& value) {
    const char* const old = getenv(name);
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    setenv(name, value.c_str(), 1);
  }
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

// The folder the next file dialog starts in; the dialog is then cancelled.
std::filesystem::path folderOfNextDialog(const std::function<void()>& openDialog) {
  std::filesystem::path folder;
  whenModal<QFileDialog>([&](QFileDialog& dialog) {
    folder = QFile::encodeName(dialog.directory().absolutePath()).toStdString();
    dialog.reject();
  });
  openDialog();
  return folder;
}

TEST(StartFolder, TheDocumentsFolderThenMusicThenHome) {
  const TempDir dir;
  const PrivateHome home(dir);
  const auto songs = dir / "songs", music = dir / "home" / "Music";
  std::filesystem::create_directories(songs);
  struct Case {
    const char* name;
    std::optional<std::filesystem::path> lastFolder;
    bool musicExists;
    std::filesystem::path expected;
  };
  const Case cases[] = {
      {"the last document's folder", songs, true, songs},
      {"a last folder since removed", dir / "gone", true, music},
      {"nothing opened yet", std::nullopt, true, music},
      {"no Music folder", std::nullopt, false, dir / "home"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.musicExists ? std::filesystem::create_directories(music) : std::filesystem::remove_all(music);
    const TempDir config;
    SettingsFile settings(config / "Varkoon.conf");
    if (c.lastFolder) RecentDocuments(settings).add(*c.lastFolder / "x.varkoon");
    EXPECT_EQ(dialogStartFolder(settings), c.expected);
    QtDialogs dialogs(settings);
    EXPECT_EQ(folderOfNextDialog([&] { dialogs.chooseFileToOpen(dialogs::openFilters); }), c.expected);
    EXPECT_EQ(folderOfNextDialog([&] { dialogs.chooseSaveLocation("Untitled.varkoon", SaveType::wav); }), c.expected);
  }
}

// The editor's own dialogs, in the editor's window: the current document's
// folder, and for an untitled song the folder of the last one.
TEST(StartFolder, EditorDialogsFollowTheDocument) {
  const TempDir dir;
  const PrivateHome home(dir);
  std::filesystem::create_directories(dir / "first");
  std::filesystem::create_directories(dir / "second");
  const auto first = dir / "first" / "a.varkoon";
  ASSERT_EQ(atomicWrite(first, project_store::encode(Project())), std::nullopt);
  SettingsFile settings(dir / "Varkoon.conf");
  VarkoonApp app({std::make_unique<testkit::FakeAudioDevice>(), std::make_unique<testkit::ManualMainLoop>(),
                  std::make_unique<QtDialogs>(settings)},
                 settings, std::nullopt);
  app.show();
  const auto& actions = app.commands().actions();
  ProjectViewModel& vm = app.viewModel();

  EXPECT_EQ(folderOfNextDialog([&] { actions.open->trigger(); }), dir / "home");
  vm.open(first);
  EXPECT_EQ(folderOfNextDialog([&] { actions.saveAs->trigger(); }), dir / "first");
  // Saved elsewhere: that is now the current document.
  whenModal<QFileDialog>([&](QFileDialog& dialog) {
    // Typed into the name field, as a user does: selectFile() on a panel
    // still loading its folder can be overtaken by the proposed name.
    dialog.setDirectory(QString::fromStdString((dir / "second").string()));
    dialog.findChild<QLineEdit*>("fileNameEdit")->setText("b.varkoon");
    QMetaObject::invokeMethod(&dialog, "accept");
  });
  actions.saveAs->trigger();
  ASSERT_EQ(vm.fileURL(), dir / "second" / "b.varkoon");
  EXPECT_EQ(folderOfNextDialog([&] { actions.open->trigger(); }), dir / "second");
  vm.newProject();
  vm.addNote(60, 0);
  EXPECT_EQ(folderOfNextDialog([&] { actions.exportWAV->trigger(); }), dir / "second");
}

}  // namespace
}  // namespace varkoon
