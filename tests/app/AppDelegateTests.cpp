#include "app/AppDelegate.hpp"

#include <gtest/gtest.h>

#include "model/AtomicWrite.hpp"
#include "model/FileRead.hpp"
#include "model/ProjectStore.hpp"
#include "support/TempDir.hpp"
#include "viewmodel/support/ViewModelHarness.hpp"

namespace varkoon {
namespace {

using testkit::TempDir;
using testkit::ViewModelHarness;

Project songWithTempo(int64_t tempo) {
  Project project;
  project.tempo = tempo;
  project.channels[0].notes.push_back(Note{.pitch = 60, .start = 0, .length = 2});
  return project;
}

class AppDelegateTest : public ::testing::Test {
 protected:
  std::filesystem::path document(const std::string& name, int64_t tempo) {
    const auto path = dir / name;
    EXPECT_EQ(atomicWrite(path, project_store::encode(songWithTempo(tempo))), std::nullopt);
    return path;
  }

  TempDir dir;
  ViewModelHarness harness{Project(), dir / "Autosave.varkoon"};
  ProjectViewModel& vm = *harness.vm;
  AppDelegate delegate;
};

TEST_F(AppDelegateTest, OpensOnlyTheFirstOfSeveralDocuments) {
  delegate.setViewModel(vm);
  delegate.openURLs({document("a.varkoon", 101), document("b.varkoon", 102), document("c.varkoon", 103)});
  EXPECT_EQ(vm.project().tempo, 101);
  EXPECT_EQ(vm.fileURL(), dir / "a.varkoon");
}

TEST_F(AppDelegateTest, DocumentBeforeTheWindowOpensOnceTheViewModelArrives) {
  delegate.openURLs({document("early.varkoon", 150)});
  EXPECT_FALSE(delegate.hasViewModel());
  EXPECT_EQ(vm.project().tempo, 120);
  delegate.setViewModel(vm);
  EXPECT_EQ(vm.project().tempo, 150);
}

TEST_F(AppDelegateTest, EmptyRequestChangesNothing) {
  delegate.setViewModel(vm);
  delegate.openURLs({});
  EXPECT_EQ(vm.fileURL(), std::nullopt);
}

TEST_F(AppDelegateTest, ReplacesUnsavedWorkWithoutAsking) {
  delegate.setViewModel(vm);
  vm.addNote(62, 4);
  ASSERT_TRUE(vm.hasUnsavedChanges());
  delegate.openURLs({document("outside.varkoon", 90)});
  EXPECT_EQ(harness.dialogs->dialogCount(), 0u);
  EXPECT_EQ(vm.project().tempo, 90);
  EXPECT_EQ(vm.project().channels[0].notes.size(), 1u);
  EXPECT_FALSE(vm.hasUnsavedChanges());
}

TEST_F(AppDelegateTest, QuittingRightAfterAnEditKeepsItInTheAutosaveFile) {
  delegate.willTerminate();  // without a view model: nothing to flush
  EXPECT_FALSE(std::filesystem::exists(dir / "Autosave.varkoon"));
  delegate.setViewModel(vm);
  vm.addNote(64, 8);
  delegate.willTerminate();
  const auto saved = readWholeFile(dir / "Autosave.varkoon");
  ASSERT_TRUE(saved);
  const auto restored = project_store::decode(saved.value());
  ASSERT_TRUE(restored);
  EXPECT_EQ(restored.value(), vm.project());
}

}  // namespace
}  // namespace varkoon
