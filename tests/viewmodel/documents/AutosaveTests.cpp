/*
 * Checks when edits reach the autosave file and the open document, and what the user is told when
 * a save fails. Each schedule restarts a quiet delay, while a maximum wait bounds how long steady
 * editing can hold back a write; both run on a manual clock. A flush writes at once.
 */
#include "viewmodel/documents/Autosave.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/AtomicWrite.hpp"
#include "files/FileRead.hpp"
#include "support/TempDir.hpp"
#include "viewmodel/support/ManualMainLoop.hpp"
#include "viewmodel/support/TempoSongs.hpp"

namespace varkoon {
namespace {

using testkit::ManualMainLoop;
using testkit::TempDir;
namespace fs = std::filesystem;

using testkit::songWithTempo;
using testkit::tempoIn;

// The autosave comes last because it is built from the clock, the path and the signal above it,
// and is destroyed before them.
struct AutosaveFixture : ::testing::Test {
  TempDir dir;
  fs::path url = dir / "Autosave.varkoon";
  ManualMainLoop clock;
  Signal task;
  int saved = 0;
  std::vector<std::string> alerts;
  Autosave autosave{clock, url, task,
                    {.documentSaved = [this] { ++saved; },
                     .alert = [this](std::string m) { alerts.push_back(std::move(m)); }}};
};

// Edits `interval` apart: the file may lag the last edit by at most maxWait,
// and a quiet moment writes the last edit quietDelay after it.
TEST_F(AutosaveFixture, SteadyEditingIsWrittenWithinTheMaximumWait) {
  struct Case {
    const char* name;
    double interval;
    int edits;
  };
  const std::vector<Case> cases{{"every 0.5 s", 0.5, 20}, {"every 0.1 s", 0.1, 100}, {"every 0.79 s", 0.79, 12},
                                {"every 1 s, beyond the quiet delay", 1.0, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The autosave object is shared by all cases, so the file is removed to keep an earlier tempo
    // from passing for this one's.
    fs::remove(url);
    std::vector<double> editedAt;
    for (int i = 1; i <= c.edits; ++i) {
      autosave.schedule(songWithTempo(100 + i), std::nullopt);
      editedAt.push_back(clock.now());
      for (double t = 0; t < c.interval - 1e-9; t += 0.01) {
        clock.advance(0.01);
        // Every edit at least maxWait old is on disk.
        int64_t due = 0;
        // Edit e has tempo 100 + e + 1, so once the first three edits are old enough the file must
        // hold at least 103. A newer tempo is fine too.
        for (size_t e = 0; e < editedAt.size(); ++e)
          if (clock.now() - editedAt[e] >= Autosave::maxWait - 1e-9) due = 100 + static_cast<int64_t>(e) + 1;
        ASSERT_GE(tempoIn(url), due) << "at " << clock.now();
      }
    }
    clock.advance(Autosave::quietDelay);
    EXPECT_EQ(tempoIn(url), 100 + c.edits) << "the last edit after a quiet moment";
    EXPECT_FALSE(autosave.isPending());
  }
}

TEST_F(AutosaveFixture, AQuietMomentWritesOnceAndNotBefore) {
  autosave.schedule(songWithTempo(130), std::nullopt);
  clock.advance(0.5);
  autosave.schedule(songWithTempo(140), std::nullopt);
  clock.advance(Autosave::quietDelay - 0.01);
  // The first edit's quiet delay has run out by now, so a missing file shows that the second edit
  // restarted it.
  EXPECT_FALSE(fs::exists(url));
  clock.advance(0.01);
  EXPECT_EQ(tempoIn(url), 140);
  fs::remove(url);
  clock.advance(5);
  EXPECT_FALSE(fs::exists(url)) << "the maximum wait of a written save is gone too";
}

TEST_F(AutosaveFixture, FlushWritesTheDocumentOnlyWhenItHasWorkToWrite) {
  const auto song = dir / "Song.varkoon";
  struct Case {
    const char* name;
    bool pending;
    bool unsaved;
    bool documentWritten;
  };
  const std::vector<Case> cases{{"untouched", false, false, false},
                                {"a save pending", true, false, true},
                                {"unsaved after a failed write", false, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(atomicWrite(song, "{\"kept\": \"as it is\"}"));
    fs::remove(url);
    if (c.pending) autosave.schedule(songWithTempo(150), song);
    autosave.flush(songWithTempo(150), song, c.unsaved);
    EXPECT_EQ(tempoIn(url), 150) << "the autosave file is always written";
    // The placeholder document has no tempo of 150, so the comparison is true exactly when the
    // flush wrote over it.
    EXPECT_EQ(tempoIn(song) == 150, c.documentWritten);
    EXPECT_FALSE(autosave.isPending());
  }
}

TEST_F(AutosaveFixture, AFailingSaveIsToldOncePerStreakNamingTheFile) {
  const auto folder = dir / "folder";
  // A plain file where the path needs a folder makes each document save fail, while the autosave
  // file beside it can still be written.
  ASSERT_FALSE(atomicWrite(folder, "a plain file where the folder should be"));
  const auto document = folder / "Song.varkoon";
  for (int i = 0; i < 3; ++i) {
    autosave.schedule(songWithTempo(120 + i), document);
    clock.advance(Autosave::quietDelay);
  }
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_NE(alerts[0].find(document.string()), std::string::npos) << alerts[0];
  EXPECT_NE(alerts[0].find("Not a directory"), std::string::npos) << alerts[0];
  EXPECT_EQ(saved, 0);
  EXPECT_EQ(tempoIn(url), 122) << "the autosave file goes on being written";

  fs::remove(folder);
  fs::create_directory(folder);
  // Both saves succeed, but only the first ends the streak of failures, so one more alert is
  // expected and not two.
  for (int i = 0; i < 2; ++i) {
    autosave.schedule(songWithTempo(130 + i), document);
    clock.advance(Autosave::quietDelay);
  }
  ASSERT_EQ(alerts.size(), 2u);
  EXPECT_EQ(alerts[1], document.string() + " is being saved again.");
  EXPECT_EQ(saved, 2);
  EXPECT_EQ(tempoIn(document), 131);
}

TEST_F(AutosaveFixture, TheLinkNamesTheDocumentOrNothing) {
  const auto link = dir / "Autosave.document";
  autosave.link(dir / "Song.varkoon");
  EXPECT_EQ(readWholeFile(link).value(), (dir / "Song.varkoon").string());
  // With no document the link file is removed rather than left empty.
  autosave.link(std::nullopt);
  EXPECT_FALSE(fs::exists(link));
}

}  // namespace
}  // namespace varkoon
