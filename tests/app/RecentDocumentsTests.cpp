/*
 * Checks the recent-documents list in two stages: the stored list alone, on a settings file in a
 * temporary folder, then the menu that shows it inside an editor window with scripted dialogs. The
 * list is kept in the settings, so several checks read it back through a second object to prove
 * what was stored and not just what is in memory. The menu is a snapshot of that list and of which
 * files exist: a test calls items() to rebuild it, and only then looks up an entry to trigger.
 */
#include "app/RecentDocuments.hpp"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "app/menus/RecentDocumentsMenu.hpp"
#include "app/adapters/SettingsFile.hpp"
#include "app/support/AppHarness.hpp"
#include "files/AtomicWrite.hpp"
#include "document/ProjectStore.hpp"
#include "support/TempDir.hpp"

namespace varkoon {
namespace {

using testkit::AppHarness;
using testkit::TempDir;
using Paths = std::vector<std::filesystem::path>;

// Writes a real project that opening can decode; a distinct tempo tells a test which document is
// open. The write is checked with EXPECT because gtest's ASSERT macros cannot be used in a
// function that returns a value.
std::filesystem::path song(const TempDir& dir, const std::string& name, int64_t tempo = 120) {
  Project project;
  project.tempo = tempo;
  const auto path = dir / name;
  EXPECT_EQ(atomicWrite(path, project_store::encode(project)), std::nullopt);
  return path;
}

TEST(RecentDocuments, NewestFirstEachOnceAtMostTenAndKeptInTheSettings) {
  const TempDir dir;
  SettingsFile settings(dir / "Varkoon.conf");
  RecentDocuments recent(settings);
  struct Step {
    const char* add;
    Paths expected;
  };
  const auto p = [&](const char* name) { return dir / name; };
  // The rows build on each other: each one expects the list left by all the rows above it. None of
  // these files exists, nor does `sub`, so adding must work, and resolve the spelling, without
  // them.
  const Step steps[] = {
      {"a", {p("a")}},
      {"b", {p("b"), p("a")}},
      {"a", {p("a"), p("b")}},  // again: to the top, not twice
      {"sub/../b", {p("b"), p("a")}},  // the same file, spelled differently
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.add);
    recent.add(dir / step.add);
    EXPECT_EQ(recent.documents(), step.expected);
  }
  // A model of the right answer: inserting at the front gives song11 down to song0, and the cut to
  // a capacity of ten leaves song11 to song2. The earlier "a" and "b" must have dropped off the
  // end too.
  Paths twelve;
  for (int i = 0; i < 12; ++i) {
    recent.add(dir / ("song" + std::to_string(i)));
    twelve.insert(twelve.begin(), dir / ("song" + std::to_string(i)));
  }
  twelve.resize(RecentDocuments::capacity);
  EXPECT_EQ(recent.documents(), twelve);
  // A second SettingsFile reads the list from disk. The unique_ptr lives until the end of the full
  // expression, so the settings are still there when documents() runs.
  EXPECT_EQ(RecentDocuments(*std::make_unique<SettingsFile>(dir / "Varkoon.conf")).documents(), twelve);
  EXPECT_EQ(RecentDocuments::lastFolder(settings), dir.path());
}

TEST(RecentDocuments, ClearingEmptiesTheListButTheDialogsKeepTheirFolder) {
  const TempDir dir;
  SettingsFile settings(dir / "Varkoon.conf");
  RecentDocuments recent(settings);
  recent.add(dir / "a");
  recent.clear();
  EXPECT_EQ(recent.documents(), Paths());
  // Read through a fresh SettingsFile: the stored entry has to be gone, not just the list in
  // memory.
  EXPECT_EQ(SettingsFile(dir / "Varkoon.conf").value("RecentDocuments/file1"), std::nullopt);
  EXPECT_EQ(RecentDocuments::lastFolder(settings), dir.path());
}

TEST(RecentDocuments, HandEditedEntriesThatAreNotAbsolutePathsAreSkipped) {
  const TempDir dir;
  SettingsFile settings(dir / "Varkoon.conf");
  // Written past add(), so the reading side has to filter. The relative file1 is skipped, file3
  // repeats file2 and is dropped, and one entry remains. The relative lastFolder counts as no
  // folder at all.
  settings.change({{"RecentDocuments/file1", "relative.varkoon"},
                   {"RecentDocuments/file2", "/songs/a.varkoon"},
                   {"RecentDocuments/file3", "/songs/a.varkoon"},
                   {"RecentDocuments/lastFolder", "elsewhere"}});
  RecentDocuments recent(settings);
  EXPECT_EQ(recent.documents(), Paths({"/songs/a.varkoon"}));
  EXPECT_EQ(RecentDocuments::lastFolder(settings), std::nullopt);
}

class RecentMenuTest : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so no test goes on without an active
  // window.
  void SetUp() override { ASSERT_TRUE(harness.showActive()); }

  QMenu& menu() { return harness.app->recentDocuments().menu(); }

  // Flattens the rebuilt menu into strings, with "-" for a separator and a suffix for a disabled
  // item, so one comparison covers order, text and state.
  QStringList items() {
    harness.app->recentDocuments().rebuild();
    QStringList texts;
    for (const QAction* action : menu().actions())
      texts << (action->isSeparator() ? QString("-") : action->text() + (action->isEnabled() ? "" : " (disabled)"));
    return texts;
  }

  // Searches the menu as last built, by the plain text without the suffix that items() adds. Null
  // when there is no such item.
  QAction* item(const QString& text) {
    for (QAction* action : menu().actions())
      if (action->text() == text) return action;
    return nullptr;
  }

  // The text expected for a path: /songs/a.varkoon becomes "a.varkoon [/songs]".
  static QString entry(const std::filesystem::path& path) {
    return QString::fromStdString(path.filename().string() + " [" + path.parent_path().string() + "]");
  }

  TempDir dir;
  AppHarness harness{std::nullopt};
  // Declared after `harness`, because members are initialised in declaration order and this
  // reference comes from it.
  ProjectViewModel& vm = harness.vm();
};

TEST_F(RecentMenuTest, FollowsOpenAndSaveAndShowsMissingFilesDisabled) {
  EXPECT_EQ(items(), QStringList({"-", "Clear Menu (disabled)"}));
  const auto a = song(dir, "a.varkoon"), b = song(dir, "b.varkoon");
  vm.open(a);
  vm.open(dir / "missing.varkoon");  // a failed open is not recent
  harness.dialogs->saveAnswers.push_back(b);
  vm.saveAs();
  EXPECT_EQ(items(), QStringList({entry(b), entry(a), "-", "Clear Menu"}));

  // A removed file keeps its place in the list and is only disabled.
  std::filesystem::remove(a);
  EXPECT_EQ(items(), QStringList({entry(b), entry(a) + " (disabled)", "-", "Clear Menu"}));

  item("Clear Menu")->trigger();
  EXPECT_EQ(items(), QStringList({"-", "Clear Menu (disabled)"}));
  EXPECT_EQ(RecentDocuments(harness.settings).documents(), Paths());
}

TEST_F(RecentMenuTest, OpeningOneAsksAboutUnsavedChangesFirst) {
  const auto tune = song(dir, "tune.varkoon", 201);
  RecentDocuments(harness.settings).add(tune);
  vm.addNote(60, 0);  // unsaved
  // Used up in order: the first trigger is cancelled and must leave the song alone, the second
  // discards it and goes through.
  harness.dialogs->discardAnswers = {DiscardChoice::cancel, DiscardChoice::discard};

  items();
  ASSERT_NE(item(entry(tune)), nullptr);
  item(entry(tune))->trigger();
  EXPECT_EQ(harness.dialogs->discardQuestions.size(), 1u);
  // 120 is the tempo of the untouched song; the file on disk has 201.
  EXPECT_EQ(vm.project().tempo, 120);

  items();  // the menu as the next opening shows it
  ASSERT_NE(item(entry(tune)), nullptr);
  item(entry(tune))->trigger();
  EXPECT_EQ(harness.dialogs->discardQuestions.size(), 2u);
  EXPECT_EQ(vm.project().tempo, 201);
  EXPECT_EQ(vm.fileURL(), tune);
  EXPECT_TRUE(harness.dialogs->openRequests.empty());  // no open panel
}

TEST_F(RecentMenuTest, SitsRightAfterOpenInTheFileMenu) {
  const QList<QAction*> file = harness.window().menuBar()->actions().front()->menu()->actions();
  const qsizetype open = file.indexOf(harness.actions().open);
  // indexOf gives -1 when the action is missing, and the lookups below would then inspect the
  // menu's first item instead.
  ASSERT_GE(open, 0);
  EXPECT_EQ(file[open + 1]->menu(), &menu());
  EXPECT_EQ(file[open + 1]->text(), "Open Recent");
}

}  // namespace
}  // namespace varkoon
