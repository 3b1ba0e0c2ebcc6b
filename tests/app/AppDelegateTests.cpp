/*
 * Checks what AppDelegate does with files it is asked to open, before and after it has a view
 * model, and with unsaved work when the program quits. Songs are written as real files into a
 * temporary folder, and the tempo then shows which of them the view model holds. The dialogs'
 * answers are queued beforehand, so an action that asks finds its answer waiting.
 */
#include "app/AppDelegate.hpp"

#include <gtest/gtest.h>

#include "files/AtomicWrite.hpp"
#include "files/FileRead.hpp"
#include "document/ProjectStore.hpp"
#include "support/TempDir.hpp"
#include "viewmodel/support/ViewModelHarness.hpp"

namespace varkoon {
namespace {

using testkit::TempDir;
using testkit::ViewModelHarness;

// The tests pick a tempo other than 120, which is what the untouched song has.
Project songWithTempo(int64_t tempo) {
  Project project;
  project.tempo = tempo;
  project.channels[0].notesToEdit(0).push_back(Note{.pitch = 60, .start = 0, .length = 2});
  return project;
}

class AppDelegateTest : public ::testing::Test {
 protected:
  std::filesystem::path document(const std::string& name, int64_t tempo) {
    const auto path = dir / name;
    // EXPECT and not ASSERT, which cannot be used in a function that returns a value.
    EXPECT_EQ(atomicWrite(path, project_store::encode(songWithTempo(tempo))), std::nullopt);
    return path;
  }

  // Declared first because the harness takes its autosave path from it; the delegate comes last
  // and so is destroyed before the view model it was given.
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
  // The request is held back: the song is still the untouched one until the view model is handed
  // over.
  EXPECT_EQ(vm.project().tempo, 120);
  delegate.setViewModel(vm);
  EXPECT_EQ(vm.project().tempo, 150);
}

TEST_F(AppDelegateTest, EmptyRequestChangesNothing) {
  delegate.setViewModel(vm);
  delegate.openURLs({});
  EXPECT_EQ(vm.fileURL(), std::nullopt);
}

// As Open: unsaved untitled work gets the question, a document's pending save
// is written before the song is replaced.
TEST_F(AppDelegateTest, TreatsUnsavedWorkAsOpenDoes) {
  struct Case {
    const char* name;
    bool titled;
    DiscardChoice answer;
    size_t questions;
    int64_t tempoAfter;
  };
  const Case cases[] = {
      {"untitled, Cancel keeps the song", false, DiscardChoice::cancel, 1, 120},
      {"untitled, Discard opens", false, DiscardChoice::discard, 1, 90},
      {"a document: its pending save is written, no question", true, DiscardChoice::cancel, 0, 90},
  };
  const auto outside = document("outside.varkoon", 90);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A harness for each case, so queued answers and edits do not carry over to the next.
    ViewModelHarness local{Project(), dir / "Autosave.varkoon"};
    AppDelegate handler;
    handler.setViewModel(*local.vm);
    if (c.titled) {
      // Queued before saveAs, which takes it as the chosen file; from then on the song is a
      // document.
      local.dialogs->saveAnswers.push_back(dir / "mine.varkoon");
      local.vm->saveAs();
    }
    local.vm->addNote(62, 4);
    // Kept now, because opening the other file replaces the song; the saved document is compared
    // with it below.
    const Project edited = local.vm->project();
    // The titled case queues Cancel too: a question asked by mistake would keep tempo 120 and fail
    // the test.
    local.dialogs->discardAnswers.push_back(c.answer);

    handler.openURLs({outside});

    EXPECT_EQ(local.dialogs->discardQuestions.size(), c.questions);
    EXPECT_EQ(local.vm->project().tempo, c.tempoAfter);
    if (c.titled) {
      const auto bytes = readWholeFile(dir / "mine.varkoon");
      ASSERT_TRUE(bytes);
      EXPECT_EQ(project_store::decode(bytes.value()).value(), edited);
    }
  }
}

TEST_F(AppDelegateTest, QuittingRightAfterAnEditKeepsItInTheAutosaveFile) {
  delegate.willTerminate();  // without a view model: nothing to flush
  EXPECT_FALSE(std::filesystem::exists(dir / "Autosave.varkoon"));
  delegate.setViewModel(vm);
  vm.addNote(64, 8);
  // Called with no wait after the edit, so a save still left to a timer would be missing from the
  // file.
  delegate.willTerminate();
  const auto saved = readWholeFile(dir / "Autosave.varkoon");
  ASSERT_TRUE(saved);
  const auto restored = project_store::decode(saved.value());
  ASSERT_TRUE(restored);
  EXPECT_EQ(restored.value(), vm.project());
}

}  // namespace
}  // namespace varkoon
