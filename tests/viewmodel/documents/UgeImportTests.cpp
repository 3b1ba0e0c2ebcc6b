/*
 * Runs UgeImport on files made by the project's own exporter, so no binary sample is needed. A
 * test passes a path or queues one for the fake chooser, scripts the harness's answers about the
 * old song, then checks the project, the alert and the reports. A failed or cancelled import must
 * leave the project as it was and show no report.
 */
#include "viewmodel/documents/UgeImport.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <fstream>

#include "audio/Songs.hpp"
#include "export/UgeExporter.hpp"
#include "export/UgeWriter.hpp"
#include "support/TempDir.hpp"
#include "viewmodel/support/ViewModelHarness.hpp"

namespace varkoon {
namespace {

class FakeUgeDialogs final : public UgeImportDialogs {
 public:
  // An empty queue acts as a cancelled chooser.
  std::deque<std::filesystem::path> files;
  std::vector<std::string> reports;

  std::optional<std::filesystem::path> chooseUgeFile() override {
    if (files.empty()) return std::nullopt;
    auto f = files.front();
    files.pop_front();
    return f;
  }
  void showReport(const std::string& report) override { reports.push_back(report); }
};

class UgeImportTest : public ::testing::Test {
 protected:
  UgeImportTest() {
    auto fake = std::make_unique<FakeUgeDialogs>();
    // Taken before the move, since UgeImport then owns the fake. The pointer is valid while import
    // lives.
    dialogs = fake.get();
    import = std::make_unique<UgeImport>(*h.vm, std::move(fake));
    h.vm->addNote(60, 0);  // an untitled song with a note: New asks about it
  }
  std::filesystem::path write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return dir / name;
  }
  // Builds a song at tempo 150 with one note of pitch 67 on the first channel and returns its file
  // bytes. The import test looks for these same values, so change them together.
  std::string gameBoySong() {
    Project p = testkit::emptySong(4, true, 150);
    p.channels[0].notesToEdit(0) = {testkit::note(67, 4, 8)};
    return uge::fileBytes(uge::planSong(p, "Tune", uge::gbStudioRate).value().song);
  }

  testkit::TempDir dir;
  testkit::ViewModelHarness h;
  FakeUgeDialogs* dialogs = nullptr;
  std::unique_ptr<UgeImport> import;
};

TEST_F(UgeImportTest, AFileItCannotReadRaisesAnAlertAndChangesNothing) {
  const Project before = h.vm->project();
  // The cut case needs the exported song to be longer than 5000 bytes; substr would otherwise
  // return it whole and the import would succeed.
  for (const auto& file : {write("cut.uge", gameBoySong().substr(0, 5000)), dir / "missing.uge"}) {
    SCOPED_TRACE(file);
    // Without this the first file's alert would still be there to satisfy the checks for the
    // second.
    h.vm->setAlertMessage(std::nullopt);
    dialogs->files.push_back(file);
    import->importUge();
    ASSERT_TRUE(h.vm->alertMessage());
    EXPECT_TRUE(h.vm->alertMessage()->starts_with("Could not import that Game Boy song: "));
    EXPECT_EQ(h.vm->project(), before);
  }
  EXPECT_EQ(h.dialogs->dialogCount(), 0u);
  EXPECT_TRUE(dialogs->reports.empty());
}

TEST_F(UgeImportTest, TheSongReplacesTheOldOneAfterNewsQuestionAndTheReportFollows) {
  const auto file = write("tune.uge", gameBoySong());
  const Project before = h.vm->project();
  // The answers are used in order, so the same file is refused at the question first and imported
  // on the second call.
  h.dialogs->discardAnswers = {DiscardChoice::cancel, DiscardChoice::discard};
  import->importUge(file);
  EXPECT_EQ(h.vm->project(), before);
  EXPECT_TRUE(dialogs->reports.empty());
  import->importUge(file);
  EXPECT_EQ(h.dialogs->discardQuestions.size(), 2u);
  EXPECT_EQ(h.vm->project().tempo, 150);
  // Asserted before the note is indexed, because reading element 0 of an empty list is undefined.
  ASSERT_EQ(h.vm->project().songNotes(0).size(), 1u);
  EXPECT_EQ(h.vm->project().songNotes(0)[0].pitch, 67);
  EXPECT_FALSE(h.vm->fileURL());
  EXPECT_TRUE(h.vm->hasUnsavedChanges());
  // One report for two calls: the cancelled import added none.
  ASSERT_EQ(dialogs->reports.size(), 1u);
  EXPECT_FALSE(dialogs->reports[0].empty());
}

}  // namespace
}  // namespace varkoon
